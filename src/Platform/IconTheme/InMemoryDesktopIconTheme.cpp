/*
 * Reports no daemon at construction, so that a first name is settled.
 */
#include "Platform/IconTheme/InMemoryDesktopIconTheme.h"

InMemoryDesktopIconTheme::InMemoryDesktopIconTheme(QObject* parent) : DesktopIconTheme(parent) {
    setSettingsDaemonTheme(QString());
}
