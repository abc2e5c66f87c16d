#pragma once

#include <QObject>

// Connects the two system-wide hot keys to the application: `activateApp`
// shows or hides the main panel, `pickColorFromScreen` starts the screen
// colour picker. The shortcuts themselves live in the shortcut registry.
class GlobalShortcutsService : public QObject {
    Q_OBJECT
public:
    // Removes whatever handlers the registry holds, then attaches the two.
    explicit GlobalShortcutsService(QObject* parent = nullptr);

    void registerHandlers();
    // Removes every key-down handler of the registry.
    void unregister();
};
