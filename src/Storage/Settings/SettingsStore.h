#pragma once

#include "Storage/Settings/SettingsKeys.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

using SettingsObservation = NotificationObserverToken;

// The typed settings store over one JSON settings file
// ($XDG_CONFIG_HOME/com.bramblewick.pelu/settings.json for the shared one).
//
// - Reading a key gives its stored value, or its default when the key is
//   absent, of another type or does not decode. Defaults are never written.
// - Writing stores the value at once; the file is replaced atomically.
// - observe() delivers the current value first, then every change, on the
//   context object's thread, until the returned token is released. Edits of
//   the file by other programs are picked up while running.
//
// Reads and writes are safe from any thread.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // The process-wide store over the default file, created on first use.
    static SettingsStore& shared();
    static QString defaultFilePath();

    QString filePath() const;

    template <typename T>
    T value(const SettingsKey<T>& key) const {
        return decodeOrDefault(key, rawValue(key.name));
    }

    template <typename T>
    void setValue(const SettingsKey<T>& key, const T& value) {
        setRawValue(key.name, SettingsCodec<T>::encode(value));
    }

    // Removes the stored value, so the key reads as its default again.
    template <typename T>
    void remove(const SettingsKey<T>& key) {
        removeValue(key.name);
    }

    // Calls `callback` with the key's current value and then with every new
    // value, on `context`'s thread. When observe() is called on that thread,
    // the first call happens before observe() returns. The observation ends
    // when the token is released or `context` is destroyed.
    template <typename T>
    [[nodiscard]] SettingsObservation observe(const SettingsKey<T>& key, QObject* context,
                                              std::type_identity_t<std::function<void(const T&)>> callback) {
        auto last = std::make_shared<std::optional<T>>();
        auto deliver = [key, callback = std::move(callback), last](const QJsonValue& stored) {
            T current = decodeOrDefault(key, stored);
            if (*last && **last == current) {
                return;
            }
            *last = current;
            callback(current);
        };
        return addObserver(key.name, context, std::move(deliver));
    }

    // Plain text values outside the typed keys (the language override).
    std::optional<QString> stringValue(const QString& name) const;
    void setStringValue(const QString& name, const QString& value);
    [[nodiscard]] SettingsObservation observeString(const QString& name, QObject* context,
                                                    std::function<void(const std::optional<QString>&)> callback);

    // Untyped access by name; rawValue() is undefined when the key is absent,
    // and setting an undefined value removes the key.
    QJsonValue rawValue(const QString& name) const;
    void setRawValue(const QString& name, const QJsonValue& value);
    void removeValue(const QString& name);
    QJsonObject snapshot() const;

    // Re-reads the file now; normally this happens on its own when the file changes.
    void reload();

Q_SIGNALS:
    // Emitted on this object's thread after the stored value of `name` changed.
    void valueChanged(const QString& name);

private:
    template <typename T>
    static T decodeOrDefault(const SettingsKey<T>& key, const QJsonValue& stored) {
        if (stored.isUndefined()) {
            return key.defaultValue;
        }
        std::optional<T> decoded = SettingsCodec<T>::decode(stored);
        return decoded ? std::move(*decoded) : key.defaultValue;
    }

    SettingsObservation addObserver(const QString& name, QObject* context,
                                    std::function<void(const QJsonValue&)> deliver);
    void setUpWatcher();
    void scheduleReload();

    struct Impl;
    std::shared_ptr<Impl> d;
};
