/*
 * Renders a bundled SVG symbol as a square image, falling back to a question mark for an unknown
 * name and tinting it on request.
 */
#include "Utils/SymbolImages.h"

#include <QFile>
#include <QGuiApplication>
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
    // A slash is refused so that a name can't reach into a subfolder of the symbols.
    return !name.contains(u'/') && QFile::exists(resourcePath(name));
}

QImage image(const QString& name, int size, std::optional<QColor> tint) {
    if (size <= 0) {
        return {};
    }
    const QString path = contains(name) ? resourcePath(name) : resourcePath(QStringLiteral("questionmark.circle"));
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    const qreal ratio = pixelRatio();
    // Rounded up to whole pixels: size 15 at ratio 1.5 gives 22.5, so 23.
    const int pixels = int(std::ceil(size * ratio));
    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        if (tint) {
            // SourceIn keeps the symbol's alpha and replaces its colours.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(result.rect(), *tint);
        }
    }
    // Set after painting, as the painter would otherwise scale the pixel-sized rectangle again.
    result.setDevicePixelRatio(ratio);
    return result;
}

}  // namespace SymbolImages
