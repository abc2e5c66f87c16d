/*
 * Paints a flat button by hand: a title, then one rounded cap per key, over a highlight that
 * follows the pointer. sizeHint() and paintEvent() lay out the same row from the same constants
 * and fonts, so a change to the spacing in one must be made in the other. The enter and leave
 * events keep the hover flag, and the colours are the palette's window text colour at different
 * opacities.
 */
#include "Views/Actions/ActionFooterButton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int keyGap = 3;
constexpr int titleGap = 5;
constexpr int sideInset = 6;
constexpr int keyMinimum = 18;
} // namespace

ActionFooterButton::ActionFooterButton(const QString &title, QStringList keys, QWidget *parent)
    : QAbstractButton(parent), keys(std::move(keys))
{
    setText(title);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(28);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

void ActionFooterButton::setKeyCaps(QStringList caps)
{
    // Equal caps return early, so repeated calls cause no new layout or repaint.
    if (caps == keys)
        return;
    keys = std::move(caps);
    // The width depends on the caps, so the layout has to ask for the size hint again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

QFont ActionFooterButton::titleFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

QFont ActionFooterButton::keyFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize ActionFooterButton::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics key(keyFont());
    int width = 2 * sideInset + title.horizontalAdvance(text());
    for (const QString &k : keys)
        width += keyGap + std::max(keyMinimum, key.horizontalAdvance(k) + 6);
    // The loop puts keyGap before each cap, but the first cap is set off by titleGap, so the
    // difference is added. A 40-pixel title with two 18-pixel caps gives 12 + 40 + 21 + 21 + 2 =
    // 96.
    width += titleGap - keyGap;
    return {width, 28};
}

void ActionFooterButton::enterEvent(QEnterEvent *event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionFooterButton::leaveEvent(QEvent *event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionFooterButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    auto withAlpha = [&primary](double alpha) {
        QColor c = primary;
        c.setAlphaF(float(alpha));
        return c;
    };
    if (hovered && isEnabled()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, withAlpha(0.08));
    }
    painter.setFont(titleFont());
    painter.setPen(withAlpha(isEnabled() ? 0.92 : 0.5));
    // Measured after setFont(), because the painter's metrics follow its current font; the caps
    // are placed from this width.
    const int titleWidth = painter.fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(sideInset, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());

    painter.setFont(keyFont());
    qreal x = sideInset + titleWidth + titleGap;
    for (const QString &key : keys) {
        const qreal w = std::max<qreal>(keyMinimum, painter.fontMetrics().horizontalAdvance(key) + 6);
        const QRectF cap(x, (height() - keyMinimum) / 2.0, w, keyMinimum);
        QPainterPath path;
        // The half-pixel inset centres the 1-pixel outline on whole pixels and keeps it inside the
        // cap.
        path.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(path, withAlpha(0.08));
        painter.setPen(QPen(withAlpha(0.10), 1));
        painter.drawPath(path);
        painter.setPen(withAlpha(0.96));
        painter.drawText(cap, Qt::AlignCenter, key);
        x += w + keyGap;
    }
}
