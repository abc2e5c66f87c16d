#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace shelltest {

// Qt's offscreen platform with two screens side by side, as a helper run of
// the tests is given it in QT_QPA_PLATFORM: 1440 by 900 on the left (the
// primary screen), 1000 by 900 on the right. The screens are written in
// `folder`; empty when they cannot be.
inline QString twoScreensPlatform(const QTemporaryDir& folder) {
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1440, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1440, "y": 0, "width": 1000, "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    return file.flush() ? QStringLiteral("offscreen:configfile=") + config : QString();
}

}  // namespace shelltest
