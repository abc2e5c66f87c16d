#include "Platform/Tray/PanelColor.h"

#include <QHash>

#include <algorithm>

namespace PanelColor {

namespace {
// Fewer pixels than this say nothing about the panel.
constexpr int kLeastPixels = 8;

struct Group {
    int key = 0;
    qint64 count = 0;
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;

    void add(QRgb pixel) {
        ++count;
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    QColor mean() const { return QColor(int(red / count), int(green / count), int(blue / count)); }
};

// Thirty-two steps a channel: the rows of a gradient stay apart, the
// shades of one colour come together.
int keyOf(QRgb pixel) {
    return (qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3;
}

// One line of the bar: its pixels by group.
struct Line {
    QHash<int, Group> groups;
    qint64 pixels = 0;

    // The group most of its pixels fall in; of two as large, the one of
    // the lower key.
    const Group& largest() const {
        const Group* best = nullptr;
        for (const Group& group : groups) {
            if (!best || group.count > best->count || (group.count == best->count && group.key < best->key)) {
                best = &group;
            }
        }
        return *best;
    }
};
}  // namespace

QList<TrayPanelLook::Shade> around(const QImage& picture, const QRect& item, Qt::Orientation along) {
    return within(picture, QRegion(picture.rect()) - item, along);
}

QList<TrayPanelLook::Shade> within(const QImage& picture, const QRegion& bar, Qt::Orientation along) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<int, Line> lines;  // by row or column
    qint64 total = 0;
    for (const QRect& rect : bar.intersected(image.rect())) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* scanLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = scanLine[x];
                Line& line = lines[along == Qt::Horizontal ? y : x];
                Group& group = line.groups[keyOf(pixel)];
                group.key = keyOf(pixel);
                group.add(pixel);
                ++line.pixels;
                ++total;
            }
        }
    }
    if (total < kLeastPixels) {
        return {};
    }
    // Lines of the same colour come together, weighed by all their pixels.
    QHash<QRgb, qint64> weights;
    for (const Line& line : std::as_const(lines)) {
        weights[line.largest().mean().rgb()] += line.pixels;
    }
    QList<TrayPanelLook::Shade> shades;
    shades.reserve(weights.size());
    for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
        shades.append({QColor(it.key()), it.value()});
    }
    std::sort(shades.begin(), shades.end(), [](const TrayPanelLook::Shade& a, const TrayPanelLook::Shade& b) {
        return a.pixels != b.pixels ? a.pixels > b.pixels : a.colour.rgb() < b.colour.rgb();
    });
    return shades;
}

}  // namespace PanelColor
