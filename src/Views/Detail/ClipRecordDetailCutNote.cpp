/*
 * Draws a one-line notice, a symbol and a localised sentence on a faint band. The size hint, the
 * painting and the accessible name all fetch the sentence through text(), so they agree on the
 * wording. Only the accessible name holds a copy, which the language signal refreshes.
 */
#include "Views/Detail/ClipRecordDetailCutNote.h"

#include "Utils/Images/SymbolImages.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kNoteIconSize = 12;
constexpr int kNoteGap = 6;
constexpr int kNoteFontSize = 11;
constexpr int kInset = 14;
}  // namespace

ClipRecordDetailCutNote::ClipRecordDetailCutNote(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailCutNote"));
    // The layout may stretch the band sideways but keeps it at the height of the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text());
    // A new language changes the sentence's width as well as its words, so the layout is told to
    // ask for the size again besides the repaint. Giving this as the context ends the connection
    // when the widget is destroyed.
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        setAccessibleName(text());
        updateGeometry();
        update();
    });
}

QString ClipRecordDetailCutNote::text() const { return L10n::shared().text(QStringLiteral("card.detail.text_cut")); }

QSize ClipRecordDetailCutNote::sizeHint() const {
    const QFontMetrics metrics(ClipRecordDetailStyle::systemFont(kNoteFontSize, QFont::Medium));
    // Inset, icon, gap, text, inset: a sentence 100 wide gives 28 + 12 + 6 + 100 = 146. The height
    // is the taller of text and icon, plus 12.
    return QSize(2 * kInset + kNoteIconSize + kNoteGap + metrics.horizontalAdvance(text()),
                 std::max(metrics.height(), kNoteIconSize) + 12);
}

void ClipRecordDetailCutNote::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ClipRecordDetailStyle::colorScheme(this);
    // A faint band over the content, divided from the text above by a hairline.
    painter.fillRect(rect(), ClipRecordDetailStyle::withOpacity(ClipRecordDetailStyle::primary(scheme), 0.05));
    painter.fillRect(QRectF(0, 0, width(), 0.5),
                     ClipRecordDetailStyle::withOpacity(ClipRecordDetailStyle::primary(scheme), 0.12));
    const QColor color = ClipRecordDetailStyle::secondary(scheme);
    const int iconTop = (height() - kNoteIconSize) / 2;
    painter.drawImage(QRect(kInset, iconTop, kNoteIconSize, kNoteIconSize),
                      SymbolImages::image(QStringLiteral("info.circle.fill"), kNoteIconSize, color));
    painter.setFont(ClipRecordDetailStyle::systemFont(kNoteFontSize, QFont::Medium));
    painter.setPen(color);
    // The left edge uses the same inset, icon and gap as sizeHint, so the sentence fits at the
    // hinted width and gets an ellipsis in a narrower widget.
    const QRect textRect = rect().adjusted(kInset + kNoteIconSize + kNoteGap, 0, -kInset, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
