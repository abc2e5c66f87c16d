/*
 * Lists a clip's files as rows inside a vertical scroll area, or shows a placeholder when there
 * are none. Everything is built in the constructor, which also counts the rows and dividers it
 * adds, so both counts stay fixed afterwards.
 */
#include "Views/Cards/ClipRecordDetailMultipleFilesContent.h"

#include "Utils/L10n.h"
#include "Views/Cards/ClipRecordDetailFileRow.h"
#include "Views/Cards/ClipRecordDetailPlaceholder.h"
#include "Views/Cards/ClipRecordDetailStyle.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

ClipRecordDetailMultipleFilesContent::ClipRecordDetailMultipleFilesContent(const QList<FileRecord>& files,
                                                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailMultipleFilesContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (files.isEmpty()) {
        layout->addWidget(new ClipRecordDetailPlaceholder(QStringLiteral("doc.on.doc"),
                                                          L10n::shared().text(QStringLiteral("card.no_files")), this));
        // Both counts stay 0 on this path.
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 4, 12, 4);
    rows->setSpacing(0);
    const QColor divider =
        ClipRecordDetailStyle::withOpacity(ClipRecordDetailStyle::primary(ClipRecordDetailStyle::colorScheme(parent ? parent : this)), 0.12);
    const QUuid lastFileID = files.last().id;
    for (const FileRecord& file : files) {
        rows->addWidget(new ClipRecordDetailFileRow(file, list));
        ++rowCount_;
        // The last row is recognised by its id, not its position, so the ids in a list have to
        // differ. Three files with distinct ids give three rows and two dividers.
        if (file.id != lastFileID) {
            auto* line = new QFrame(list);
            line->setObjectName(QStringLiteral("ClipRecordDetailFileDivider"));
            line->setFixedHeight(1);
            // HexArgb writes the alpha into the colour string; the default name format would drop
            // it and draw the divider opaque.
            line->setStyleSheet(QStringLiteral("background: %1;").arg(divider.name(QColor::HexArgb)));
            rows->addWidget(line);
            ++dividerCount_;
        }
    }
    // The stretch takes up spare height, so a short list stays at the top instead of spreading its
    // rows.
    rows->addStretch(1);
    // The list already has its layout here, as QScrollArea needs: a layout added after setWidget
    // would leave the list invisible. The scroll area now owns the list.
    scroll->setWidget(list);
    layout->addWidget(scroll);
}
