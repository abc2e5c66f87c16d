/*
 * Shows a still image in a frameless window and lets the user pick one of its pixels. Mouse moves
 * update the pointer position and repaint the lens and colour label beside it. Clicks and keys end
 * in finish(), which reports through onFinished at most once per assigned callback. Since the
 * window bypasses the window manager, showing it also starts a series of attempts to grab keyboard
 * and mouse.
 */
#include "Platform/ScreenCapture/ScreenColorOverlay.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWindow>

ScreenColorOverlay::ScreenColorOverlay(QImage shot, const QRect &geometry) : shot(std::move(shot))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::X11BypassWindowManagerHint);
    // paintEvent() covers the whole window with the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would come only while a button is held, and the lens would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(geometry);
    // Taken after setGeometry(), since the mapping depends on the window's place. The lens and the
    // Enter key thus have a position before the first mouse move.
    pointer = mapFromGlobal(QCursor::pos());
}

// Scales a window position to an image pixel: with a 3840 pixel wide image in a 1920 wide window,
// x = 100 becomes 200. A window without size gives (-1, -1), which lies in no image, so colorAt()
// answers with nothing.
QPoint ScreenColorOverlay::imagePoint(const QPoint &localPosition) const
{
    if (width() <= 0 || height() <= 0)
        return {-1, -1};
    // The image may hold more device pixels than the window has logical ones.
    const double sx = double(shot.width()) / width();
    const double sy = double(shot.height()) / height();
    return {int(localPosition.x() * sx), int(localPosition.y() * sy)};
}

std::optional<QColor> ScreenColorOverlay::colorAt(const QPoint &localPosition) const
{
    const QPoint p = imagePoint(localPosition);
    if (!shot.valid(p))
        return std::nullopt;
    QColor color = shot.pixelColor(p);
    color.setAlpha(255);
    return color;
}

void ScreenColorOverlay::setPointerPosition(const QPoint &localPosition)
{
    pointer = localPosition;
    update();
}

void ScreenColorOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, width(), height()), shot);

    const QPoint centre = imagePoint(pointer);
    const int half = magnifiedPixels / 2;
    // 15 pixels of 9 each make a lens of 135 a side.
    const int side = magnifiedPixels * magnification;
    const int gap = 24;
    QPoint origin = pointer + QPoint(gap, gap);
    // The lens sits right of and below the pointer, and flips to the other side where it would
    // leave the window. At a width of 1920 and pointer x = 1800, 1800 + 24 + 135 = 1959 is too
    // far, so it starts at 1800 - 24 - 135 = 1641. The extra 34 in height keeps room for the
    // label, which ends 32 below the lens.
    if (origin.x() + side > width())
        origin.setX(pointer.x() - gap - side);
    if (origin.y() + side + 34 > height())
        origin.setY(pointer.y() - gap - side - 34);
    const QRect lens(origin, QSize(side, side));

    // The magnified pixels, drawn one by one so they stay sharp squares.
    painter.save();
    QPainterPath circle;
    circle.addEllipse(QRectF(lens));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(circle);
    // Stays visible where the lens reaches past the edge of the image, as those pixels are skipped
    // below.
    painter.fillRect(lens, Qt::black);
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            const QPoint source = centre + QPoint(dx, dy);
            if (!shot.valid(source))
                continue;
            painter.fillRect(QRect(lens.x() + (dx + half) * magnification, lens.y() + (dy + half) * magnification,
                                   magnification, magnification),
                             shot.pixelColor(source));
        }
    }
    painter.setClipping(false);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(lens).adjusted(1, 1, -1, -1));
    // The square of the pixel under the pointer: half is 7, so it starts 63 from the lens's
    // corner, as dx = dy = 0 does in the loop.
    const QRect middle(lens.x() + half * magnification, lens.y() + half * magnification, magnification,
                       magnification);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(middle.adjusted(-1, -1, 0, 0));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(middle);
    painter.restore();

    // The colour under the pointer: a swatch and its hexadecimal text.
    if (const auto color = colorAt(pointer)) {
        const QString text = color->name(QColor::HexRgb).toUpper();
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        // Centred under the lens: a text 60 wide gives a label of 96, starting (135 - 96) / 2 = 19
        // from the lens's left edge. The text begins 26 in, clear of the swatch that ends at 21.
        const QRect label(lens.x() + (side - textWidth - 36) / 2, lens.y() + side + 6, textWidth + 36, 26);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(label), 6, 6);
        painter.fillPath(plate, QColor(0, 0, 0, 200));
        painter.fillRect(QRect(label.x() + 7, label.y() + 6, 14, 14), *color);
        painter.setPen(Qt::white);
        painter.drawRect(QRect(label.x() + 7, label.y() + 6, 14, 14));
        painter.drawText(label.adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

void ScreenColorOverlay::mouseMoveEvent(QMouseEvent *event)
{
    setPointerPosition(event->position().toPoint());
}

void ScreenColorOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        finish(colorAt(event->position().toPoint()));
    else if (event->button() == Qt::RightButton)
        finish(std::nullopt);
}

void ScreenColorOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // Enter picks at the last known pointer position, whereas a click uses the position of its own
    // event.
    if (event->key() == Qt::Key_Escape)
        finish(std::nullopt);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        finish(colorAt(pointer));
}

void ScreenColorOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    grabAttempts = 0;
    // Deferred to the event loop, so the first attempt comes after the show event has been
    // handled.
    QTimer::singleShot(0, this, &ScreenColorOverlay::grabInput);
}

// The window gets neither focus nor pointer events from a window manager (it
// bypasses it), so it takes both devices for as long as it is shown. A grab can
// fail while the window is not yet viewable: retry for a short while.
void ScreenColorOverlay::grabInput()
{
    if (!isVisible() || !windowHandle())
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    const bool keyboard = windowHandle()->setKeyboardGrabEnabled(true);
    const bool mouse = windowHandle()->setMouseGrabEnabled(true);
    if (keyboard && mouse) {
        grabKeyboard();
        grabMouse();
        return;
    }
    // At most 50 attempts, with 49 waits of 20 ms between them, so about a second. Hiding the
    // window ends the series earlier.
    if (++grabAttempts < 50)
        QTimer::singleShot(20, this, &ScreenColorOverlay::grabInput);
}

void ScreenColorOverlay::finish(std::optional<QColor> color)
{
    if (!onFinished)
        return;
    // Emptying onFinished makes a second click or key do nothing. The local copy keeps the
    // callback alive while it runs, even if its receiver clears onFinished, and both grabs are
    // released before it is called.
    auto handler = std::move(onFinished);
    onFinished = nullptr;
    releaseKeyboard();
    releaseMouse();
    handler(color);
}
