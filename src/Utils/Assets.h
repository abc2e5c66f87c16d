#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

// A named colour of the built-in asset catalogue (resources/assets/colors.json).
class PeluColors {
public:
    explicit PeluColors(QString name) : name(std::move(name)) {}

    // The colour; stops the program with "Unable to load color asset named
    // <name>." when the catalogue has no such colour.
    QColor color() const;
    // The colour, or none when missing.
    std::optional<QColor> colorIfPresent() const;

    QString name;
};

// A named image of the built-in asset catalogue (resources/assets/<name>.svg or .png).
class PeluImages {
public:
    explicit PeluImages(QString name) : name(std::move(name)) {}

    // The image at its natural size; stops the program with "Unable to load
    // image asset named <name>." when the catalogue has no such image.
    QImage image() const;
    // The image, or none when missing.
    std::optional<QImage> imageIfPresent() const;
    // A scalable icon of the image (empty when missing). GUI thread only.
    QIcon icon() const;
    // The resource path of the image, or empty when missing.
    QString resourcePath() const;

    QString name;
};

namespace PeluAsset {
namespace Assets {
inline const PeluColors accentColor{QStringLiteral("AccentColor")};
inline const PeluImages lindro{QStringLiteral("Lindro")};
inline const PeluImages menuBarIcon{QStringLiteral("MenuBarIcon")};
}  // namespace Assets
}  // namespace PeluAsset
