#include "Views/DebugWindow/DatabaseWindow.h"

#include "Models/ClipRecordType.h"
#include "Models/UsageEventType.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Storage/Clips/StoreDatabase.h"
#include "Storage/Clips/StoreError.h"
#include "Storage/Clips/UsageEventTable.h"
#include "Utils/Color/ColorUtils.h"
#include "Utils/Text/DataSizeUtils.h"
#include "Base/Logging.h"
#include "Views/DebugWindow/DatabaseDetailMapping.h"
#include "Views/DebugWindow/KeyValueDetailView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcDatabaseWindow, "database-window")

namespace {
// The first `count` user-perceived characters: never cuts an emoji or a
// letter with its marks in two.
QString firstGraphemes(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            return text;
        }
        end = next;
        ++taken;
    }
    return text.left(end);
}

QPixmap colourDot(const QColor& colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    return pixmap;
}

const QStringList& headers(DBTable table) {
    static const QStringList records{QStringLiteral("类型"), QStringLiteral("内容"), QStringLiteral("颜色"),
                                     QStringLiteral("来源"), QStringLiteral("空间"), QStringLiteral("创建时间"),
                                     QStringLiteral("最近粘贴"), QStringLiteral("粘贴次数")};
    static const QStringList folders{QStringLiteral("名称"), QStringLiteral("创建时间"), QStringLiteral("ID")};
    static const QStringList files{QStringLiteral("路径"), QStringLiteral("大小"), QStringLiteral("创建时间")};
    static const QStringList events{QStringLiteral("事件"),     QStringLiteral("时间"),     QStringLiteral("内容类型"),
                                    QStringLiteral("来源应用"), QStringLiteral("目标应用"), QStringLiteral("日期")};
    switch (table) {
    case DBTable::clipRecord:
        return records;
    case DBTable::clipSpace:
        return folders;
    case DBTable::fileRecord:
        return files;
    case DBTable::usageEvent:
        return events;
    }
    return records;
}
}  // namespace

DatabaseWindow::DatabaseWindow(std::shared_ptr<ModelContainer> container, QWidget* parent)
    : QWidget(parent), container_(std::move(container)) {
    setObjectName(QStringLiteral("database"));
    setMinimumSize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto* toolbar = new QHBoxLayout();
    toolbar->setSpacing(12);
    toolbar->addWidget(new QLabel(QStringLiteral("表"), this));
    tables_ = new QButtonGroup(this);
    tables_->setExclusive(true);
    for (DBTable t : DBTables::allCases()) {
        auto* segment = new QPushButton(DBTables::rawValue(t), this);
        segment->setCheckable(true);
        segment->setChecked(t == selectedTable_);
        tables_->addButton(segment, int(t));
        toolbar->addWidget(segment);
    }
    connect(tables_, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTable(DBTable(id)); });
    toolbar->addStretch(1);
    count_ = new QLabel(this);
    toolbar->addWidget(count_);
    layout->addLayout(toolbar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* main = new QHBoxLayout();
    main->setSpacing(12);
    table_ = new QTableWidget(this);
    table_->setMinimumWidth(500);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    connect(table_, &QTableWidget::itemSelectionChanged, this, &DatabaseWindow::selectionChanged);
    main->addWidget(table_, 1);
    detail_ = new KeyValueDetailView(this);
    detail_->setMinimumWidth(320);
    main->addWidget(detail_);
    layout->addLayout(main, 1);

    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(100);
    connect(&reloadTimer_, &QTimer::timeout, this, &DatabaseWindow::reload);
    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this] { reloadTimer_.start(); });
    reload();
}

DatabaseWindow::~DatabaseWindow() = default;

void DatabaseWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    qCInfo(lcDatabaseWindow) << "📚 打开数据库查看窗口";
}

void DatabaseWindow::reload() {
    if (!db_ && container_) {
        try {
            db_ = container_->openConnection(StoreDatabase::Mode::ReadOnly);
        } catch (const StoreError& error) {
            qCWarning(lcDatabaseWindow).noquote() << "❌ 打开只读连接失败:" << error.message();
        }
    }
    if (db_) {
        try {
            db_->prepare("BEGIN").run();
            clipRecords_ = ClipRecordTable::all(*db_);
            std::stable_sort(clipRecords_.begin(), clipRecords_.end(),
                             [](const ClipRecord& a, const ClipRecord& b) { return a.createdAt > b.createdAt; });
            fileRecords_.clear();
            for (ClipRecord& record : clipRecords_) {
                ClipRecordTable::loadBlobs(*db_, record);
                ClipRecordTable::loadFiles(*db_, record, false);
                if (record.files) {
                    fileRecords_ += *record.files;
                }
            }
            std::stable_sort(fileRecords_.begin(), fileRecords_.end(),
                             [](const FileRecord& a, const FileRecord& b) { return a.createdAt > b.createdAt; });
            clipFolders_ = ClipSpaceTable::all(*db_);
            std::stable_sort(clipFolders_.begin(), clipFolders_.end(), [](const ClipSpace& a, const ClipSpace& b) {
                return a.sortOrder != b.sortOrder ? a.sortOrder > b.sortOrder : a.createdAt > b.createdAt;
            });
            usageEvents_ = UsageEventTable::fetch(*db_);
            std::reverse(usageEvents_.begin(), usageEvents_.end());  // newest first
            db_->prepare("COMMIT").run();
        } catch (const StoreError& error) {
            if (db_->inTransaction()) {
                try {
                    db_->exec("ROLLBACK");
                } catch (const StoreError&) {
                }
            }
            qCWarning(lcDatabaseWindow).noquote() << "❌ 读取存储失败:" << error.message();
        }
    }
    fillTable();
}

void DatabaseWindow::setSelectedTable(DBTable table) {
    if (table == selectedTable_) {
        return;
    }
    selectedTable_ = table;
    if (QAbstractButton* button = tables_->button(int(table))) {
        button->setChecked(true);
    }
    selectedIDs_.clear();  // every table starts with nothing selected
    fillTable();
}

int DatabaseWindow::currentCount() const {
    switch (selectedTable_) {
    case DBTable::clipRecord:
        return int(clipRecords_.size());
    case DBTable::clipSpace:
        return int(clipFolders_.size());
    case DBTable::fileRecord:
        return int(fileRecords_.size());
    case DBTable::usageEvent:
        return int(usageEvents_.size());
    }
    return 0;
}

QString DatabaseWindow::countText() const {
    return QStringLiteral("共 %1 条").arg(currentCount());
}

QString DatabaseWindow::summary(const ClipRecord& r) {
    switch (r.type) {
    case ClipRecordType::text:
        return r.text ? firstGraphemes(r.text->trimmed(), 80) : QStringLiteral("(空文本)");
    case ClipRecordType::image:
        return QStringLiteral("图片 %1x%2")
            .arg(r.imageWidth ? QString::number(*r.imageWidth) : QStringLiteral("?"),
                 r.imageHeight ? QString::number(*r.imageHeight) : QStringLiteral("?"));
    case ClipRecordType::files:
        return QStringLiteral("文件 %1 个").arg(r.files ? r.files->size() : 0);
    case ClipRecordType::video:
        return QStringLiteral("视频");
    case ClipRecordType::richText:
        return r.richText.value_or(QStringLiteral("-"));
    case ClipRecordType::color:
        return r.color.value_or(QStringLiteral("颜色"));
    case ClipRecordType::link:
        return QStringLiteral("链接");
    }
    return {};
}

QString DatabaseWindow::displayApp(const std::optional<QString>& name, const std::optional<QString>& appId) {
    const QString n = name && !name->isEmpty() ? *name : QStringLiteral("-");
    const QString b = appId && !appId->isEmpty() ? *appId : QStringLiteral("-");
    return n + QStringLiteral(" (") + b + QLatin1Char(')');
}

std::optional<QString> DatabaseWindow::spaceName(const std::optional<QUuid>& id) const {
    if (!id) {
        return std::nullopt;
    }
    for (const ClipSpace& space : clipFolders_) {
        if (space.id == *id) {
            return space.name;
        }
    }
    return std::nullopt;
}

void DatabaseWindow::fillTable() {
    filling_ = true;
    using namespace DatabaseDetailMapping;
    const QStringList& columns = headers(selectedTable_);
    table_->clear();
    table_->setColumnCount(int(columns.size()));
    table_->setHorizontalHeaderLabels(columns);
    table_->setRowCount(currentCount());
    auto set = [this](int row, int column, const QString& text, const QUuid& id) {
        auto* item = new QTableWidgetItem(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        item->setData(Qt::UserRole, id);
        item->setToolTip(text);
        table_->setItem(row, column, item);
    };
    int row = 0;
    switch (selectedTable_) {
    case DBTable::clipRecord:
        for (const ClipRecord& r : std::as_const(clipRecords_)) {
            set(row, 0, rawValue(r.type), r.id);
            set(row, 1, summary(r), r.id);
            const std::optional<SRGBColor> colour =
                r.color ? ColorUtils::rgbStringToColor(*r.color) : std::nullopt;
            set(row, 2, colour ? *r.color : QStringLiteral("-"), r.id);
            if (colour) {
                table_->item(row, 2)->setIcon(QIcon(colourDot(QColor::fromRgbF(
                    float(colour->red), float(colour->green), float(colour->blue), float(colour->alpha)))));
            }
            set(row, 3, orDash(r.sourceApp) + QStringLiteral(" (") + orDash(r.sourceAppId) + QLatin1Char(')'),
                r.id);
            set(row, 4, spaceName(r.space).value_or(QStringLiteral("-")), r.id);
            set(row, 5, dateText(r.createdAt), r.id);
            set(row, 6, dateText(r.lastPasteAt), r.id);
            set(row, 7, QString::number(r.pasteCount), r.id);
            ++row;
        }
        break;
    case DBTable::clipSpace:
        for (const ClipSpace& s : std::as_const(clipFolders_)) {
            set(row, 0, s.name, s.id);
            set(row, 1, dateText(s.createdAt), s.id);
            set(row, 2, uuidText(s.id), s.id);
            ++row;
        }
        break;
    case DBTable::fileRecord:
        for (const FileRecord& f : std::as_const(fileRecords_)) {
            set(row, 0, f.path, f.id);
            set(row, 1, DataSizeUtils::formatBytesToReadableSize(f.size), f.id);
            set(row, 2, dateText(f.createdAt), f.id);
            ++row;
        }
        break;
    case DBTable::usageEvent:
        for (const UsageEvent& e : std::as_const(usageEvents_)) {
            set(row, 0, rawValue(e.type), e.id);
            set(row, 1, dateText(e.timestamp), e.id);
            set(row, 2, e.contentType ? rawValue(*e.contentType) : QStringLiteral("-"), e.id);
            set(row, 3, displayApp(e.sourceApp, e.sourceAppId), e.id);
            set(row, 4, displayApp(e.targetApp, e.targetAppId), e.id);
            set(row, 5, e.dayKey, e.id);
            ++row;
        }
        break;
    }
    // Keep the selection of rows that are still there.
    for (int r = 0; r < table_->rowCount(); ++r) {
        if (selectedIDs_.contains(table_->item(r, 0)->data(Qt::UserRole).toUuid())) {
            table_->selectionModel()->select(table_->model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    filling_ = false;
    count_->setText(countText());
    refreshDetail();
}

void DatabaseWindow::selectionChanged() {
    if (filling_) {
        return;
    }
    selectedIDs_.clear();
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        selectedIDs_.insert(table_->item(index.row(), 0)->data(Qt::UserRole).toUuid());
    }
    refreshDetail();
}

KeyValueItems DatabaseWindow::detailItems() const {
    using namespace DatabaseDetailMapping;
    // The selected row that stands highest in the table.
    switch (selectedTable_) {
    case DBTable::clipRecord:
        for (const ClipRecord& r : clipRecords_) {
            if (selectedIDs_.contains(r.id)) {
                return clipRecordItems(r, spaceName(r.space));
            }
        }
        break;
    case DBTable::clipSpace:
        for (const ClipSpace& s : clipFolders_) {
            if (selectedIDs_.contains(s.id)) {
                return makeItems(s);
            }
        }
        break;
    case DBTable::fileRecord:
        for (const FileRecord& f : fileRecords_) {
            if (selectedIDs_.contains(f.id)) {
                return makeItems(f);
            }
        }
        break;
    case DBTable::usageEvent:
        for (const UsageEvent& e : usageEvents_) {
            if (selectedIDs_.contains(e.id)) {
                return makeItems(e);
            }
        }
        break;
    }
    return {};
}

void DatabaseWindow::refreshDetail() {
    detail_->setContent(DBTables::rawValue(selectedTable_) + QStringLiteral(" 详情"), detailItems());
}
