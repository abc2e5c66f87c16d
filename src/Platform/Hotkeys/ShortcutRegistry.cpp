/*
 * Keeps the system-wide key grabs in step with the shortcuts that have handlers. Handlers are
 * filed under storage keys, knownNames_ leads from a key back to its name and default, and
 * shortcut() reads the current combination from storage. Each change to handlers, stored values or
 * suspension goes through regrab(), which compares the wanted combinations with grabbed_ and asks
 * the backend for the difference. A press comes back through the backend's signal to
 * handlePressed(), which looks the combination up again and runs the matching handlers.
 */
#include "Platform/Hotkeys/ShortcutRegistry.h"

#include "Platform/DesktopBackend.h"
#include "Platform/Hotkeys/HotkeyBackend.h"
#include "Base/PrivateFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Returned as a reference to the pointer, so that setShared() can assign through it.
ShortcutRegistry*& registryOverride() {
    static ShortcutRegistry* registry = nullptr;
    return registry;
}
}  // namespace

ShortcutRegistry::ShortcutRegistry(std::unique_ptr<HotkeyBackend> backend, Storage storage, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), storage_(std::move(storage)) {
    connect(backend_.get(), &HotkeyBackend::pressed, this, &ShortcutRegistry::handlePressed);
}

ShortcutRegistry::~ShortcutRegistry() {
    // The grabs are given back while backend_ still exists; members are destroyed only after this
    // body.
    for (const KeyCombination& c : std::as_const(grabbed_)) {
        backend_->ungrab(c);
    }
}

ShortcutRegistry& ShortcutRegistry::shared() {
    if (registryOverride()) {
        return *registryOverride();
    }
    // Built on the first call without an override and never deleted. After setShared(nullptr),
    // calls return to this instance.
    static ShortcutRegistry* registry =
        new ShortcutRegistry(DesktopBackend::makeHotkeyBackend(), settingsFileStorage());
    return *registry;
}

void ShortcutRegistry::setShared(ShortcutRegistry* registry) { registryOverride() = registry; }

ShortcutRegistry::Storage ShortcutRegistry::settingsFileStorage() {
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                             .filePath(QStringLiteral("com.bramblewick.pelu/shortcuts.ini"));
    // Both lambdas share this QSettings object, which lives as long as either of them does.
    auto settings = std::make_shared<QSettings>(path, QSettings::IniFormat);
    Storage storage;
    storage.load = [settings](const QString& key) -> std::optional<QString> {
        const QVariant value = settings->value(QStringLiteral("KeyboardShortcuts/") + key);
        // A hand-edited value with unquoted commas is read by QSettings as a string list; it
        // counts as never stored, so the default applies.
        if (!value.isValid() || value.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        return value.toString();
    };
    storage.save = [settings, path](const QString& key, const QString& value) {
        // The order matters: the folder must exist before sync() writes the file, and the file
        // must be written before its permissions can be tightened.
        PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
        settings->setValue(QStringLiteral("KeyboardShortcuts/") + key, value);
        settings->sync();
        PrivateFiles::tighten(path);
    };
    return storage;
}

ShortcutRegistry::Storage ShortcutRegistry::memoryStorage() {
    auto values = std::make_shared<QHash<QString, QString>>();
    Storage storage;
    storage.load = [values](const QString& key) -> std::optional<QString> {
        auto it = values->constFind(key);
        if (it == values->constEnd()) {
            return std::nullopt;
        }
        return *it;
    };
    storage.save = [values](const QString& key, const QString& value) { values->insert(key, value); };
    return storage;
}

std::optional<KeyCombination> ShortcutRegistry::shortcut(const ShortcutName& name) const {
    const std::optional<QString> stored = storage_.load ? storage_.load(name.storageKey) : std::nullopt;
    if (!stored) {
        return name.defaultShortcut;
    }
    if (stored->isEmpty()) {
        return std::nullopt;  // cleared by the user
    }
    // An unreadable stored value falls back to the default.
    if (auto parsed = KeyCombination::fromPortableText(*stored)) {
        return parsed;
    }
    return name.defaultShortcut;
}

void ShortcutRegistry::setShortcut(const ShortcutName& name, std::optional<KeyCombination> value) {
    knownNames_.insert(name.storageKey, name);
    if (storage_.save) {
        // Clearing a shortcut stores empty text instead of removing the entry, because a missing
        // entry would bring the default back.
        storage_.save(name.storageKey, value ? value->toPortableText() : QString());
    }
    regrab();
    Q_EMIT shortcutChanged(name.storageKey);
}

void ShortcutRegistry::reset(const QList<ShortcutName>& names) {
    for (const ShortcutName& name : names) {
        // The default is written out as an ordinary stored value; a name without a default is
        // stored as cleared.
        setShortcut(name, name.defaultShortcut);
    }
}

void ShortcutRegistry::onKeyDown(const ShortcutName& name, std::function<void()> handler) {
    // The name must be known before regrab() runs, which looks it up by key; an unknown key would
    // yield an empty name with no shortcut to grab.
    knownNames_.insert(name.storageKey, name);
    handlers_[name.storageKey].append(std::move(handler));
    regrab();
}

void ShortcutRegistry::removeAllHandlers() {
    // Stored shortcuts and knownNames_ stay; with no handlers left, regrab() wants nothing and
    // releases each grab.
    handlers_.clear();
    regrab();
}

void ShortcutRegistry::setGrabsSuspended(bool suspended) {
    if (grabsSuspended_ == suspended) {
        return;
    }
    grabsSuspended_ = suspended;
    regrab();
}

bool ShortcutRegistry::isHeldElsewhere(const KeyCombination& combination) {
    // Answered without the backend: a trial grab followed by an ungrab would release the
    // registry's own grab.
    if (grabbed_.contains(combination)) {
        return false;
    }
    if (!backend_->grab(combination)) {
        return true;
    }
    backend_->ungrab(combination);
    return false;
}

void ShortcutRegistry::regrab() {
    QList<KeyCombination> wanted;
    // While suspended the loop does not run, so wanted stays empty and the next step releases all
    // grabs. Two names with the same combination add it once, giving one grab that serves both.
    for (auto it = handlers_.cbegin(); !grabsSuspended_ && it != handlers_.cend(); ++it) {
        if (auto c = shortcut(knownNames_.value(it.key())); c && !wanted.contains(*c)) {
            wanted.append(*c);
        }
    }
    // Walks backwards because removeAt() shifts the later entries down. If a shortcut moves from
    // Super+Shift+V to Super+Alt+V, the old one is released here and the new one grabbed below.
    for (qsizetype i = grabbed_.size() - 1; i >= 0; --i) {
        if (!wanted.contains(grabbed_[i])) {
            backend_->ungrab(grabbed_[i]);
            grabbed_.removeAt(i);
        }
    }
    // A suspension (a recorder listening) forgets no refusal, so lifting it
    // does not tell the user again about a key another program still holds.
    if (!grabsSuspended_) {
        refused_.removeIf([&wanted](const KeyCombination& c) { return !wanted.contains(c); });
    }
    QList<KeyCombination> newlyRefused;
    for (const KeyCombination& c : std::as_const(wanted)) {
        if (grabbed_.contains(c)) {
            continue;
        }
        if (backend_->grab(c)) {
            grabbed_.append(c);
            refused_.removeAll(c);
        } else if (!refused_.contains(c)) {
            refused_.append(c);
            newlyRefused.append(c);
        }
    }
    // Signals go out only once grabbed_ and refused_ are final, so a slot that calls back into the
    // registry finds them consistent.
    for (const KeyCombination& c : std::as_const(newlyRefused)) {
        Q_EMIT shortcutUnavailable(c);
    }
}

void ShortcutRegistry::retryUnavailableShortcuts() {
    if (!refused_.isEmpty()) {
        // Refused combinations are not in grabbed_, so regrab() asks the backend for them again.
        regrab();
    }
}

void ShortcutRegistry::handlePressed(const KeyCombination& combination) {
    // Copy first: a handler may change the registry.
    QList<std::function<void()>> toRun;
    for (auto it = handlers_.cbegin(); it != handlers_.cend(); ++it) {
        // A cleared shortcut is an empty optional and never equals a pressed combination. Handlers
        // of one name run in the order they were added; the order between names is that of the
        // hash, which is unspecified.
        if (shortcut(knownNames_.value(it.key())) == combination) {
            toRun.append(it.value());
        }
    }
    for (const auto& handler : std::as_const(toRun)) {
        handler();
    }
}

void ShortcutRegistry::bindMenuItem(QAction* action, const ShortcutName& name) {
    if (!action) {
        return;
    }
    knownNames_.insert(name.storageKey, name);
    const auto apply = [this, action, name] {
        const auto current = shortcut(name);
        action->setShortcut(current ? current->toKeySequence() : QKeySequence());
    };
    apply();
    const QString key = name.storageKey;
    // The action is the connection's context object, so the connection ends when the action is
    // destroyed and apply never touches a dead pointer.
    connect(this, &ShortcutRegistry::shortcutChanged, action, [apply, key](const QString& changed) {
        if (changed == key) {
            apply();
        }
    });
}

std::optional<KeyCombination> ShortcutRegistry::shortcutFromEvent(const QKeyEvent* event) {
    return KeyCombination::fromEvent(event);
}
