/*
 * Shows rows of strings as one selectable rich-text label. setRows builds two versions of them:
 * HTML with coloured spans for display, and plain text for the accessible name. Both pass through
 * visibleRows, so they agree on which items and separators appear. The colours are written into
 * the HTML for the scheme in force when setRows runs.
 */
#include "Views/Detail/ClipRecordDetailFooterInfoView.h"

#include "Views/Detail/ClipRecordDetailStyle.h"

namespace {
const QString kSeparator = QStringLiteral("  •  ");

// Alpha is written as a fraction with three decimals, so opaque black becomes rgba(0,0,0,1.000).
QString footerCssColor(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QString escaped(const QString& text) {
    // Escaping must come first, or the ampersand of each "&nbsp;" would be escaped as well and
    // show as text. The non-breaking spaces keep the double spaces round the bullet, which HTML
    // would fold into one.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return html;
}
}  // namespace

ClipRecordDetailFooterInfoView::ClipRecordDetailFooterInfoView(const QList<QStringList>& rows, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailFooterInfoView"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(ClipRecordDetailStyle::systemFont(11, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setRows(rows);
}

void ClipRecordDetailFooterInfoView::setRows(const QList<QStringList>& rows) {
    rows_ = rows;
    setText(attributedText(rows, ClipRecordDetailStyle::colorScheme(parentWidget() ? parentWidget() : this)));
    setAccessibleName(plainText(rows));
}

QList<QStringList> ClipRecordDetailFooterInfoView::visibleRows(const QList<QStringList>& rows) {
    QList<QStringList> result;
    for (const QStringList& row : rows) {
        QStringList items;
        for (const QString& item : row) {
            // Dropping empty items before the join prevents doubled separators: "A", "", "B"
            // becomes two items with one bullet between them. A row left with no items is dropped
            // below, so it makes no blank line.
            if (!item.isEmpty()) {
                items << item;
            }
        }
        if (!items.isEmpty()) {
            result << items;
        }
    }
    return result;
}

QString ClipRecordDetailFooterInfoView::plainText(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : visibleRows(rows)) {
        lines << row.join(kSeparator);
    }
    return lines.join(QLatin1Char('\n'));
}

QString ClipRecordDetailFooterInfoView::attributedText(const QList<QStringList>& rows, ColorScheme scheme) {
    const QColor secondary = ClipRecordDetailStyle::secondary(scheme);
    const QString item = QStringLiteral("<span style=\"color:%1\">%2</span>");
    const QString separator = item.arg(footerCssColor(ClipRecordDetailStyle::withOpacity(secondary, 0.55)),
                                       escaped(kSeparator));
    QStringList lines;
    for (const QStringList& row : visibleRows(rows)) {
        QStringList parts;
        // Colour and text go in with one arg call, so a "%1" inside a file name stays as it is;
        // with two chained calls the second could replace it.
        for (const QString& text : row) {
            // Long items (paths) may wrap anywhere; spaces inside stay.
            parts << item.arg(footerCssColor(secondary), text.toHtmlEscaped());
        }
        lines << parts.join(separator);
    }
    return lines.join(QStringLiteral("<br>"));
}
