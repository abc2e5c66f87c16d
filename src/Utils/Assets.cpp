/*
 * Looks up named colours and images in the program's Qt resources. Colours come from one JSON
 * table parsed on first use and kept; images are located and decoded anew on each call. The
 * optional lookups report a missing asset as nullopt, and color() and image() build on them but
 * end the program instead.
 */
#include "Utils/Assets.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The static's initialiser runs once, even with several threads calling. If the file cannot be
// opened or parsed, the catalogue stays empty and every lookup misses.
const QHash<QString, QColor>& colorCatalogue() {
    static const QHash<QString, QColor> catalogue = [] {
        QHash<QString, QColor> colors;
        QFile file(QStringLiteral(":/assets/colors.json"));
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                // A value that is not a string becomes an empty string here, which gives an
                // invalid colour and is skipped like any unreadable one.
                const QColor color = QColor::fromString(it.value().toString());
                if (color.isValid()) {
                    colors.insert(it.key(), color);
                }
            }
        }
        return colors;
    }();
    return catalogue;
}

}  // namespace

std::optional<QColor> PeluColors::colorIfPresent() const {
    const auto& catalogue = colorCatalogue();
    const auto it = catalogue.constFind(name);
    if (it == catalogue.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QColor PeluColors::color() const {
    if (std::optional<QColor> found = colorIfPresent()) {
        return *found;
    }
    qFatal("Unable to load color asset named %s.", qUtf8Printable(name));
}

QString PeluImages::resourcePath() const {
    // A slash is refused so that a name cannot reach into another resource folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    // The order matters: when both files exist, the SVG wins.
    for (const char* extension : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/assets/") + name + QLatin1String(extension);
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

std::optional<QImage> PeluImages::imageIfPresent() const {
    const QString path = resourcePath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QImage image;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        if (renderer.isValid()) {
            image = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels, so they are cleared before the SVG is drawn
            // over them.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
        }
    } else {
        QImageReader reader(path);
        image = reader.read();
    }
    // Catches both failures: an invalid SVG leaves the image null, as does a failed read.
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QImage PeluImages::image() const {
    if (std::optional<QImage> found = imageIfPresent()) {
        return *found;
    }
    qFatal("Unable to load image asset named %s.", qUtf8Printable(name));
}

QIcon PeluImages::icon() const {
    const QString path = resourcePath();
    return path.isEmpty() ? QIcon() : QIcon(path);
}
