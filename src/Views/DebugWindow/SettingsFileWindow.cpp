/*
 * Lists a snapshot of the settings in a searchable table of key, type and value. Showing the
 * window or pressing the refresh button takes a new snapshot, converts it to sorted items and
 * refills the table. Typing in the search field only filters the items already held, without
 * reading the settings again. Values become text through functions that call each other, so nested
 * arrays and objects are written out too.
 */
#include "Views/DebugWindow/SettingsFileWindow.h"

#include "Storage/Settings/SettingsStore.h"
#include "Base/Logging.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

PELU_LOGGING_CATEGORY(lcSettingsFile, "userdefaults-window")

namespace {
QString shortestNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Declared ahead because describeCollection calls it for each element, while its own body calls
// describeCollection.
QString generalDescription(const QJsonValue& value);

// No result means "not a scalar", which differs from an empty string, the valid description of an
// empty JSON string. Null and undefined also end up without a result.
std::optional<QString> describeScalar(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return shortestNumber(value.toDouble());
    default:
        return std::nullopt;
    }
}

// The element count comes first, then the elements: [1, true] becomes "[2] 1, true", the object
// {"a": 1} becomes "{1} a: 1", and the nested [[1], 2] becomes "[2] [1] 1, 2". An empty array
// leaves just "[0] ".
std::optional<QString> describeCollection(const QJsonValue& value) {
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QStringList parts;
        for (const QJsonValue& element : array) {
            parts.append(generalDescription(element));
        }
        return QStringLiteral("[%1] ").arg(array.size()) + parts.join(QStringLiteral(", "));
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList parts;
        for (auto it = object.begin(); it != object.end(); ++it) {
            parts.append(it.key() + QStringLiteral(": ") + generalDescription(it.value()));
        }
        return QStringLiteral("{%1} ").arg(object.size()) + parts.join(QStringLiteral(", "));
    }
    return std::nullopt;
}

QString generalDescription(const QJsonValue& value) {
    if (std::optional<QString> scalar = describeScalar(value)) {
        return *scalar;
    }
    if (std::optional<QString> collection = describeCollection(value)) {
        return *collection;
    }
    // Only null and undefined get this far; undefined is described by an empty string.
    return value.isNull() ? QStringLiteral("null") : QString();
}
}  // namespace

SettingsFileWindow::SettingsFileWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("userdefaults"));
    setMinimumSize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto* bar = new QHBoxLayout();
    bar->setSpacing(12);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("搜索键或值"));
    connect(search_, &QLineEdit::textChanged, this, &SettingsFileWindow::setSearchText);
    bar->addWidget(search_, 1);
    bar->addStretch(0);
    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    connect(refresh, &QPushButton::clicked, this, &SettingsFileWindow::loadItems);
    bar->addWidget(refresh);
    count_ = new QLabel(this);
    bar->addWidget(count_);
    layout->addLayout(bar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    table_ = new QTableWidget(this);
    table_->setColumnCount(3);
    table_->setHorizontalHeaderLabels({QStringLiteral("键"), QStringLiteral("类型"), QStringLiteral("值")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
}

// Loading here rather than in the constructor means a window that is hidden and shown again
// displays current settings.
void SettingsFileWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    qCInfo(lcSettingsFile) << "🔎 打开 UserDefaults 浏览窗口";
    loadItems();
}

// QJsonValue has a single numeric type, so whole numbers are reported as "Double" as well.
QString SettingsFileWindow::typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Double");
    case QJsonValue::Array:
        return QStringLiteral("Array");
    case QJsonValue::Object:
        return QStringLiteral("Dictionary");
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("Undefined");
}

QString SettingsFileWindow::describe(const QJsonValue& value) {
    return generalDescription(value);
}

QList<SettingsFileWindow::Item> SettingsFileWindow::itemsFrom(const QJsonObject& stored) {
    QList<Item> items;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        // The prefixes are matched with regard to case, unlike the sort below.
        if (it.key().startsWith(QLatin1String("NSSplitView")) || it.key().startsWith(QLatin1String("NSWindow"))) {
            continue;
        }
        items.append(Item{it.key(), typeName(it.value()), describe(it.value())});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Keys the collator finds equal keep the order they had in the JSON object, because the sort
    // is stable.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return collator.compare(a.key, b.key) < 0; });
    return items;
}

// A row stays when its key or its value contains the text, whatever the case: "TRU" finds a value
// of "true". The type column is not searched, so "dict" does not find a row merely for being a
// Dictionary.
QList<SettingsFileWindow::Item> SettingsFileWindow::filter(const QList<Item>& items, const QString& searchText) {
    if (searchText.isEmpty()) {
        return items;
    }
    const QString needle = searchText.toLower();
    QList<Item> result;
    for (const Item& item : items) {
        if (item.key.toLower().contains(needle) || item.valueDescription.toLower().contains(needle)) {
            result.append(item);
        }
    }
    return result;
}

void SettingsFileWindow::loadItems() {
    items_ = itemsFrom(SettingsStore::shared().snapshot());
    qCInfo(lcSettingsFile).noquote() << QStringLiteral("🧾 加载 UserDefaults 完成，共 %1 项").arg(items_.size());
    refreshTable();
}

QList<SettingsFileWindow::Item> SettingsFileWindow::filteredItems() const {
    return filter(items_, searchText_);
}

// Serves both as the field's slot and as a setter for code. When code calls it, setText emits
// textChanged and enters this method again; by then field and text agree, so the nesting ends
// after one level. Dropping the comparison would lose that stop.
void SettingsFileWindow::setSearchText(const QString& text) {
    searchText_ = text;
    if (search_->text() != text) {
        search_->setText(text);
    }
    refreshTable();
}

// Counts the rows that pass the search, not everything loaded.
QString SettingsFileWindow::countText() const {
    return QStringLiteral("共 %1 项").arg(filteredItems().size());
}

// The table owns its items: setRowCount deletes those in surplus rows, and setItem deletes the one
// it replaces, so nothing from an earlier fill has to be freed here.
void SettingsFileWindow::refreshTable() {
    const QList<Item> rows = filteredItems();
    table_->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const Item& item = rows.at(row);
        auto* key = new QTableWidgetItem(item.key);
        key->setToolTip(item.key);
        auto* type = new QTableWidgetItem(item.typeName);
        type->setForeground(palette().color(QPalette::PlaceholderText));
        // replace() changes the string in place, so it works on a copy. The cell shows one line,
        // while the tooltip keeps the original line feeds.
        auto* value = new QTableWidgetItem(QString(item.valueDescription).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        value->setToolTip(item.valueDescription);
        table_->setItem(row, 0, key);
        table_->setItem(row, 1, type);
        table_->setItem(row, 2, value);
    }
    count_->setText(countText());
}
