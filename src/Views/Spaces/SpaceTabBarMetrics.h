#pragma once

#include <QStringList>

class QMimeData;

// What the spaces bar and its tabs share: the drop types a tab accepts.
namespace SpaceTabBarMetrics {

// The private clip type first, then plain text, URL, RTF, HTML, images and
// file URLs ("image/" stands for every image type).
const QStringList& clipRecordDropTypes();
// Whether a drag offers any of them (it then lights a tab up).
bool offersDropType(const QMimeData* mimeData);

}  // namespace SpaceTabBarMetrics
