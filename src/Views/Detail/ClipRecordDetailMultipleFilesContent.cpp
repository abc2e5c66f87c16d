/*
 * Shows a clip's files through a list view, with a small model supplying the records and
 * ClipRecordDetailFileRow drawing them. The model answers each request from its own list, so
 * opening the view does no work per file. When LookedFileTypes reports a change, the viewport is
 * repainted and the rows in view are drawn again. With no files, a placeholder is shown and
 * neither model nor list view is created.
 */
#include "Views/Detail/ClipRecordDetailMultipleFilesContent.h"

#include "Utils/FileUtils.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailFileRow.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QAbstractListModel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// The files as list rows; nothing is computed until a row is drawn.
class FileListModel : public QAbstractListModel {
public:
    FileListModel(const QList<FileRecord>& files, QObject* parent) : QAbstractListModel(parent), files_(files) {}

    // The list is flat: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(files_.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= files_.size()) {
            return {};
        }
        switch (role) {
        case ClipRecordDetailFileRow::fileRole:
            return QVariant::fromValue(files_.at(index.row()));
        case ClipRecordDetailFileRow::isLastRole:
            // The row check above guarantees that the list has a last element.
            return files_.at(index.row()).id == files_.last().id;
        case Qt::ToolTipRole:
            return FileUtils::shownText(files_.at(index.row()).path);
        default:
            return {};
        }
    }

private:
    // QList shares its data between copies, so this one and the view's files_ do not duplicate the
    // records.
    QList<FileRecord> files_;
};

}  // namespace

ClipRecordDetailMultipleFilesContent::ClipRecordDetailMultipleFilesContent(const QList<FileRecord>& files,
                                                                           QWidget* parent)
    : QWidget(parent), files_(files) {
    setObjectName(QStringLiteral("ClipRecordDetailMultipleFilesContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (files.isEmpty()) {
        layout->addWidget(new ClipRecordDetailPlaceholder(QStringLiteral("doc.on.doc"),
                                                          L10n::shared().text(QStringLiteral("card.no_files")), this));
        // list_ stays null here, so callers of listView() must expect that for an empty clip.
        return;
    }
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("ClipRecordDetailFileList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view may then take one row's size for all rows instead of measuring thousands. The
    // delegate must therefore give every row the same height.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(false);
    // Both the viewport fill and the style sheet background are turned off, so the content area
    // behind the list shows through.
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Replaces the zero margins set above, which remain in force for the placeholder.
    layout->setContentsMargins(12, 4, 12, 4);
    list_->setItemDelegate(
        new ClipRecordDetailFileRow(ClipRecordDetailStyle::colorScheme(parent ? parent : this), list_));
    list_->setModel(new FileListModel(files, list_));
    layout->addWidget(list_);
    // The rows are drawn with the stored facts until looks at the files answer.
    connect(&LookedFileTypes::shared(), &LookedFileTypes::changed, list_->viewport(), qOverload<>(&QWidget::update));
}
