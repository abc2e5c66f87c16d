#pragma once

#include "Base/ColorScheme.h"

#include <QLabel>
#include <QList>
#include <QStringList>

// The footer's information rows as one selectable text: rows on their own
// lines, items joined by "  •  "; empty items and emptied rows leave no trace.
class ClipRecordDetailFooterInfoView : public QLabel {
    Q_OBJECT
public:
    explicit ClipRecordDetailFooterInfoView(const QList<QStringList>& rows, QWidget* parent = nullptr);

    void setRows(const QList<QStringList>& rows);
    // The rows without empty items or empty rows.
    static QList<QStringList> visibleRows(const QList<QStringList>& rows);
    // The text as shown: "A  •  B\nC".
    static QString plainText(const QList<QStringList>& rows);
    // The same with the items in the secondary colour and the separators at
    // 0.55 of it.
    static QString attributedText(const QList<QStringList>& rows, ColorScheme scheme);

private:
    QList<QStringList> rows_;
};
