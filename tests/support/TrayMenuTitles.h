#pragma once

#include <QString>
#include <QStringList>

namespace pelutest {

// The entries of the tray menu in English, top to bottom; "-" is a separator.
inline QStringList englishTrayMenuTitles() {
    return {QStringLiteral("Open Pelu"),         QStringLiteral("Pick Color"),
            QStringLiteral("-"),                 QStringLiteral("Preferences"),
            QStringLiteral("Usage Statistics"),  QStringLiteral("-"),
            QStringLiteral("Visit Website"),     QStringLiteral("Send Feedback"),
            QStringLiteral("Check for Updates"), QStringLiteral("About Pelu"),
            QStringLiteral("-"),                 QStringLiteral("Quit Pelu")};
}

}  // namespace pelutest
