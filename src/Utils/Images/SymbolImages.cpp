/*
 * Draws named SVG symbols from the resources into square images and keeps them for later calls.
 * image() builds a key from everything that affects the pixels and looks it up; a miss goes to
 * render(), which resolves the name, rasterises and tints. The table is shared by all callers, so
 * it is touched only with the mutex held.
 */
#include "Utils/Images/SymbolImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace SymbolImages {

namespace {

QString resourcePath(const QString& name) {
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

qreal pixelRatio() {
    return qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
}

}  // namespace

bool contains(const QString& name) {
    // A name with a slash could point into another resource folder, so it counts as unknown.
    return !name.contains(u'/') && QFile::exists(resourcePath(name));
}

namespace {

QImage render(const QString& name, int size, std::optional<QColor> tint, qreal ratio) {
    const QString path = contains(name) ? resourcePath(name) : resourcePath(QStringLiteral("questionmark.circle"));
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    // Rounded up, so a fractional ratio loses no edge: 17 at 1.25 is 21.25 and gives 22 pixels.
    const int pixels = int(std::ceil(size * ratio));
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        if (tint) {
            // SourceIn keeps the alpha already drawn and replaces only the colour, so smooth edges
            // survive the tint.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), *tint);
        }
    }
    // Set after painting: with the ratio set earlier, the painter would scale the pixel
    // coordinates used above.
    result.setDevicePixelRatio(ratio);
    return result;
}

}  // namespace

QImage image(const QString& name, int size, std::optional<QColor> tint) {
    if (size <= 0) {
        return {};
    }
    // Views ask for the same few symbols on every paint: each is drawn from
    // its SVG once per size, tint and pixel ratio.
    static QMutex mutex;
    static QHash<QString, QImage> drawn;
    const qreal ratio = pixelRatio();
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(name)
                            .arg(size)
                            .arg(tint ? QString::number(tint->rgba(), 16) : QStringLiteral("-"))
                            .arg(ratio);
    {
        QMutexLocker lock(&mutex);
        if (const auto it = drawn.constFind(key); it != drawn.cend()) {
            return it.value();
        }
    }
    // Drawn with the mutex released, so two threads may draw the same symbol; the later insert
    // then replaces an equal picture.
    QImage result = render(name, size, tint, ratio);
    QMutexLocker lock(&mutex);
    if (drawn.size() >= 512) {
        drawn.clear();  // a bound; in use there are a few dozen
    }
    drawn.insert(key, result);
    return result;
}

}  // namespace SymbolImages
