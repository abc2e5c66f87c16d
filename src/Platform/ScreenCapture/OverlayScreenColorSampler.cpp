/*
 * Lets the user pick a colour from a still picture of the desktop. show() draws all screens into
 * one image and opens a single ScreenColorOverlay over their united area. The overlay's answer
 * arrives in finish(), which closes the overlay and then passes the colour, or nothing, to the
 * waiting handler.
 */
#include "Platform/ScreenCapture/OverlayScreenColorSampler.h"

#include "Platform/ScreenCapture/ScreenColorOverlay.h"
#include "Base/Logging.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

PELU_LOGGING_CATEGORY(lcScreenSampler, "screen-color-sampler")

namespace {

// One image of the whole desktop, every screen drawn at its place, in device pixels.
QImage desktopImage(QRect &area)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    area = QRect();
    for (const QScreen *screen : screens)
        area = area.united(screen->geometry());
    const qreal ratio = screens.isEmpty() ? 1.0 : screens.first()->devicePixelRatio();
    QImage image(area.size() * ratio, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (QScreen *screen : screens) {
        const QPixmap shot = screen->grabWindow(0);
        // A screen that cannot be read stays black in the image; the others keep their places.
        if (shot.isNull()) {
            qCWarning(lcScreenSampler) << "⚠️ could not read the screen" << screen->name();
            continue;
        }
        // The area may begin at negative coordinates, so places are taken relative to its corner.
        // At ratio 2, with one screen at x = -1920 and another at 0, the second is drawn from (0 +
        // 1920) * 2 = 3840.
        const QRect target((screen->geometry().topLeft() - area.topLeft()) * ratio,
                           screen->geometry().size() * ratio);
        painter.drawPixmap(target, shot);
    }
    return image;
}

} // namespace

OverlayScreenColorSampler::~OverlayScreenColorSampler()
{
    // Dropped first, so that no handler runs during destruction; the overlays must go too, as
    // their callbacks hold this object.
    pending = nullptr;
    closeOverlays();
}

void OverlayScreenColorSampler::show(Handler handler)
{
    closeOverlays();
    pending = std::move(handler);
    QRect area;
    QImage image = desktopImage(area);
    if (area.isEmpty()) {
        qCWarning(lcScreenSampler) << "⚠️ no screen to pick from";
        QTimer::singleShot(0, [this] { finish(std::nullopt); });
        return;
    }
    auto *overlay = new ScreenColorOverlay(std::move(image), area);
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    overlay->onFinished = [this](std::optional<QColor> color) { finish(color); };
    open.append(overlay);
    overlay->show();
    overlay->raise();
}

QList<ScreenColorOverlay *> OverlayScreenColorSampler::overlays() const
{
    QList<ScreenColorOverlay *> result;
    for (const QPointer<ScreenColorOverlay> &overlay : open) {
        if (overlay)
            result.append(overlay);
    }
    return result;
}

void OverlayScreenColorSampler::closeOverlays()
{
    // Works on a copy, with the member already empty. Clearing onFinished cuts the overlay off
    // from this sampler, because WA_DeleteOnClose deletes it only later, from the event loop.
    const auto overlaysToClose = open;
    open.clear();
    for (const QPointer<ScreenColorOverlay> &overlay : overlaysToClose) {
        if (overlay) {
            overlay->onFinished = nullptr;
            overlay->close();
        }
    }
}

void OverlayScreenColorSampler::finish(std::optional<QColor> color)
{
    closeOverlays();
    // Moved out before the call: a handler that calls show() again stores a new one in pending,
    // which must not be cleared afterwards.
    Handler handler = std::move(pending);
    pending = nullptr;
    if (handler)
        handler(color);
}
