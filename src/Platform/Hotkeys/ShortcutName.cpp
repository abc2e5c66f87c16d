/*
 * Defines the application's shortcuts as function-local statics, each built on first use and then
 * returned by reference, so no caller depends on the initialisation order of globals. allCases()
 * copies them into a new list.
 */
#include "Platform/Hotkeys/ShortcutName.h"

const ShortcutName& ShortcutName::activateApp() {
    static const ShortcutName name{QStringLiteral("activateApp"),
                                   KeyCombination(Qt::Key_V, Qt::MetaModifier | Qt::ShiftModifier)};
    return name;
}

const ShortcutName& ShortcutName::pickColorFromScreen() {
    static const ShortcutName name{QStringLiteral("pickColorFromScreen"),
                                   KeyCombination(Qt::Key_P, Qt::MetaModifier | Qt::AltModifier)};
    return name;
}

const ShortcutName& ShortcutName::selectNextSpace() {
    // The storage key differs from the method's name. Changing the key would leave a shortcut the
    // user has already saved unread.
    static const ShortcutName name{QStringLiteral("nextSpace"),
                                   KeyCombination(Qt::Key_Right, Qt::ControlModifier)};
    return name;
}

const ShortcutName& ShortcutName::selectPreviousSpace() {
    static const ShortcutName name{QStringLiteral("previousSpace"),
                                   KeyCombination(Qt::Key_Left, Qt::ControlModifier)};
    return name;
}

QList<ShortcutName> ShortcutName::allCases() {
    return {activateApp(), pickColorFromScreen(), selectNextSpace(), selectPreviousSpace()};
}
