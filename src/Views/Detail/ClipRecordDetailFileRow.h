#pragma once

#include "Models/FileRecord.h"
#include "Base/ColorScheme.h"

#include <QStyledItemDelegate>

// One file of a list: icon, name, path and size, with a divider below unless
// it is the last row. Drawn by the list as a delegate; the row's text comes
// from the file's information when the row is painted.
class ClipRecordDetailFileRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 62;
    // The model role that carries the row's FileRecord.
    static constexpr int fileRole = Qt::UserRole + 1;
    static constexpr int isLastRole = Qt::UserRole + 2;

    ClipRecordDetailFileRow(ColorScheme colorScheme, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ColorScheme colorScheme_;
};
