#pragma once

#include "Platform/Hotkeys/KeyCombination.h"
#include "Platform/Hotkeys/ShortcutName.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class HotkeyBackend;
class QAction;
class QKeyEvent;

// The global keyboard-shortcut registry: named shortcuts with defaults that
// the user may change or clear, stored by the registry itself; key-down
// handlers that fire whichever application is active; removal of all
// handlers; the shortcut shown on a menu item.
class ShortcutRegistry : public QObject {
    Q_OBJECT
public:
    // Where the user's shortcuts live: load gives the stored text of a name
    // (none when never stored, empty text when cleared), save stores one.
    struct Storage {
        std::function<std::optional<QString>(const QString& key)> load;
        std::function<void(const QString& key, const QString& value)> save;
    };

    ShortcutRegistry(std::unique_ptr<HotkeyBackend> backend, Storage storage, QObject* parent = nullptr);
    ~ShortcutRegistry() override;

    // The process-wide registry: the X11 backend under xcb, an inert one elsewhere,
    // and a settings file of its own in the configuration folder.
    static ShortcutRegistry& shared();
    // Replaces the process-wide registry (tests); the registry is not owned.
    static void setShared(ShortcutRegistry* registry);
    static Storage settingsFileStorage();
    static Storage memoryStorage();

    std::optional<KeyCombination> shortcut(const ShortcutName& name) const;
    void setShortcut(const ShortcutName& name, std::optional<KeyCombination> shortcut);
    void reset(const QList<ShortcutName>& names);

    // Adds a handler; the name's shortcut is grabbed system-wide from now on.
    void onKeyDown(const ShortcutName& name, std::function<void()> handler);
    void removeAllHandlers();
    bool hasHandlers() const { return !handlers_.isEmpty(); }

    // Shortcuts with a handler that could not be grabbed (another program
    // holds them), in the order they failed.
    QList<KeyCombination> unavailableShortcuts() const { return refused_; }
    // Tries those grabs again; a retry that fails again is not reported anew.
    void retryUnavailableShortcuts();
    // While suspended, no shortcut is grabbed, so every key reaches the
    // focused window (a shortcut recorder); lifting it grabs them again.
    void setGrabsSuspended(bool suspended);
    // Whether another client holds the combination system-wide: a trial grab
    // of a combination that is not ours fails. Ours is never held elsewhere.
    bool isHeldElsewhere(const KeyCombination& combination);

    // Shows the name's current shortcut on the action and keeps it current.
    void bindMenuItem(QAction* action, const ShortcutName& name);

    // The registry's shortcut for a key event, for comparison with stored ones.
    static std::optional<KeyCombination> shortcutFromEvent(const QKeyEvent* event);

    HotkeyBackend* backend() const { return backend_.get(); }

Q_SIGNALS:
    void shortcutChanged(const QString& storageKey);
    // A shortcut could not be grabbed; reported once until it is grabbed or
    // no longer wanted.
    void shortcutUnavailable(const KeyCombination& combination);

private:
    void handlePressed(const KeyCombination& combination);
    void regrab();

    std::unique_ptr<HotkeyBackend> backend_;
    Storage storage_;
    QHash<QString, ShortcutName> knownNames_;
    QHash<QString, QList<std::function<void()>>> handlers_;
    QList<KeyCombination> grabbed_;
    QList<KeyCombination> refused_;
    bool grabsSuspended_ = false;
};
