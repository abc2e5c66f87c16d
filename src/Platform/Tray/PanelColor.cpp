#include "Platform/Tray/PanelColor.h"

#include <QHash>

namespace PanelColor {

namespace {
// Fewer pixels than this say nothing about the panel.
constexpr int kLeastPixels = 8;

struct Group {
    qint64 count = 0;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
};
}  // namespace

std::optional<QColor> around(const QImage& picture, const QRect& item) {
    return within(picture, QRegion(picture.rect()) - item);
}

std::optional<QColor> within(const QImage& picture, const QRegion& bar) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<int, Group> groups;
    for (const QRect& rect : bar.intersected(image.rect())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = line[x];
                // Sixteen steps a channel.
                const int key = (qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4 | qBlue(pixel) >> 4;
                Group& group = groups[key];
                ++group.count;
                group.red += qRed(pixel);
                group.green += qGreen(pixel);
                group.blue += qBlue(pixel);
            }
        }
    }
    const Group* largest = nullptr;
    qint64 total = 0;
    for (const Group& group : std::as_const(groups)) {
        total += group.count;
        if (!largest || group.count > largest->count) {
            largest = &group;
        }
    }
    if (!largest || total < kLeastPixels) {
        return std::nullopt;
    }
    return QColor(int(largest->red / largest->count), int(largest->green / largest->count),
                  int(largest->blue / largest->count));
}

}  // namespace PanelColor
