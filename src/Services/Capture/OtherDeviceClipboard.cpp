#include "Services/Capture/OtherDeviceClipboard.h"

#include "Utils/Images/AppIconProvider.h"

namespace OtherDeviceClipboard {

namespace {

bool same(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool isDeliveredBy(const WindowProgram& owner) {
    // Window names: GTK names its windows after the program ("gsconnect"), Qt
    // after the executable; the desktop ids for a toolkit that uses them.
    for (const QString& name : {owner.windowInstance, owner.windowClass}) {
        for (const char* known : {"kdeconnectd", "org.kde.kdeconnect.daemon", "gsconnect",
                                  "org.gnome.Shell.Extensions.GSConnect"}) {
            if (same(name, QLatin1String(known))) {
                return true;
            }
        }
    }
    if (same(owner.processName, QStringLiteral("kdeconnectd"))) {
        return true;
    }
    // GSConnect's daemon runs in gjs, named by its script.
    for (const QString& argument : owner.arguments) {
        if (argument.endsWith(QLatin1String("/gsconnect@andyholmes.github.io/service/daemon.js"))) {
            return true;
        }
    }
    return false;
}

ClipRecordSource source() {
    return {QStringLiteral("Other Devices"), QString::fromLatin1(AppIconProvider::syncedClipboardAppId)};
}

}  // namespace OtherDeviceClipboard
