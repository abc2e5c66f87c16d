/*
 * Paints one file row of a list from the model's data. Each paint reads the FileRecord from the
 * index, builds its display strings afresh and places the parts from the outside in: icon at the
 * left, size at the right, then name and path in the width between. The colours follow the scheme
 * given at construction.
 */
#include "Views/Detail/ClipRecordDetailFileRow.h"

#include "Utils/Images/FileIconProvider.h"
#include "Views/Detail/ClipRecordDetailFileInfo.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

ClipRecordDetailFileRow::ClipRecordDetailFileRow(ColorScheme colorScheme, QObject* parent)
    : QStyledItemDelegate(parent), colorScheme_(colorScheme) {}

QSize ClipRecordDetailFileRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void ClipRecordDetailFileRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    using namespace ClipRecordDetailStyle;
    const FileRecord file = index.data(fileRole).value<FileRecord>();
    const ClipRecordDetailFileInfo info(file);
    const ColorScheme scheme = colorScheme_;
    // The view uses the same painter for other items, so the font, pen and hints set here must be
    // undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A row 62 high loses 8 above and below, leaving 46, so the 36 px icon starts 5 below the
    // inner top.
    const QRect row = option.rect.adjusted(10, 8, -10, -8);
    painter->drawImage(QRect(row.x(), row.y() + (row.height() - 36) / 2, 36, 36),
                       FileIconProvider::fileManagerIcon(file.path, 36, file.isDirectory));

    const QFont sizeFont = systemFont(10, QFont::Medium);
    // The minimum of 68 lines up the text columns of rows with short sizes; a longer size text
    // widens its own column and narrows the name.
    const int sizeWidth = std::max(68, QFontMetrics(sizeFont).horizontalAdvance(info.sizeText));
    const QRect sizeRect(row.x() + row.width() - sizeWidth, row.y(), sizeWidth, row.height());
    painter->setFont(sizeFont);
    painter->setPen(tertiary(scheme));
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, info.sizeText);

    const int textX = row.x() + 36 + 10;
    // For an item 400 wide starting at 0 with the minimum size column, the size starts at 322 and
    // the text at 56, which leaves 322 - 10 - 56 = 256.
    const int textWidth = sizeRect.x() - 10 - textX;
    const QFont nameFont = systemFont(12, QFont::DemiBold);
    const QFont pathFont = systemFont(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics pathMetrics(pathFont);
    const int textHeight = nameMetrics.height() + 4 + pathMetrics.height();
    // Name, gap and path are centred as one block, so both lines move together when the font
    // metrics change.
    const int top = row.y() + (row.height() - textHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(primary(scheme));
    // Cutting in the middle keeps the start of the name and its extension in view.
    painter->drawText(QRect(textX, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(info.filename, Qt::ElideMiddle, textWidth));
    painter->setFont(pathFont);
    painter->setPen(secondary(scheme));
    painter->drawText(QRect(textX, top + nameMetrics.height() + 4, textWidth, pathMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, pathMetrics.elidedText(info.path, Qt::ElideMiddle, textWidth));

    if (!index.data(isLastRole).toBool()) {
        painter->setPen(QPen(withOpacity(primary(scheme), 0.12), 1));
        // One up from the item's bottom edge keeps the line inside this row's area, where the next
        // row does not paint over it. It spans the full item, past the inner margins.
        const int y = option.rect.y() + option.rect.height() - 1;
        painter->drawLine(option.rect.x(), y, option.rect.x() + option.rect.width(), y);
    }
    painter->restore();
}
