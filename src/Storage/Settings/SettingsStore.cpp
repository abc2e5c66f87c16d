#include "Storage/Settings/SettingsStore.h"

#include "Base/Constants.h"
#include "Base/Logging.h"
#include "Utils/Notifications/ObserverRegistry.h"
#include "Base/PrivateFiles.h"
#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>

PELU_LOGGING_CATEGORY(lcSettings, "settings")

namespace {

struct Observer {
    QString name;
    QPointer<QObject> context;
    std::function<void(const QJsonValue&)> deliver;
    std::atomic<bool> removed{false};
};

using ObserverList = ObserverRegistry<Observer>;

// Runs one delivery on the observer's context thread, unless the
// observation has ended in the meantime.
void post(const std::shared_ptr<Observer>& observer, const QJsonValue& value) {
    if (QObject* context = observer->context.data()) {
        ObserverList::postTo(context, observer, [value](Observer& live) { live.deliver(value); });
    }
}

}  // namespace

struct SettingsStore::Impl {
    QString path;

    mutable QMutex mutex;  // guards data and the file
    QJsonObject data;
    QByteArray lastFileBytes;
    bool lastFileExisted = false;

    std::shared_ptr<ObserverList> observers = ObserverList::create();

    QFileSystemWatcher* watcher = nullptr;
    QTimer* reloadTimer = nullptr;

    // Takes in what the file holds where it changed since it was last read
    // or written: the keys whose values that changed. An unreadable file
    // changes nothing and is set aside. The caller holds `mutex`.
    QSet<QString> takeInFileLocked() {
        QFile file(path);
        const bool exists = file.exists();
        QByteArray bytes;
        if (exists) {
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcSettings).noquote() << "⚠️ Could not read the settings file" << path << file.errorString();
                return {};
            }
            bytes = file.readAll();
        }
        if (exists == lastFileExisted && bytes == lastFileBytes) {
            return {};
        }
        lastFileExisted = exists;
        lastFileBytes = bytes;

        QJsonObject parsed;
        if (!bytes.trimmed().isEmpty()) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                // Keep what we have and set the unreadable file aside, so the
                // next write does not destroy the only copy of it.
                qCWarning(lcSettings).noquote()
                    << "⚠️ The settings file is not a JSON object; keeping the current settings:" << path
                    << error.errorString();
                QFile::remove(path + QStringLiteral(".corrupt"));
                QFile::copy(path, path + QStringLiteral(".corrupt"));
                PrivateFiles::tighten(path + QStringLiteral(".corrupt"));
                return {};
            }
            parsed = document.object();
        }

        QSet<QString> changed;
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (!parsed.contains(it.key()) || parsed.value(it.key()) != it.value()) {
                changed.insert(it.key());
            }
        }
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            if (!data.contains(it.key())) {
                changed.insert(it.key());
            }
        }
        data = parsed;
        return changed;
    }

    // Writes `data` to the file; the caller holds `mutex`.
    void writeLocked() {
        const QFileInfo info(path);
        if (!PrivateFiles::makeFolder(info.absolutePath())) {
            qCWarning(lcSettings).noquote() << "❌ Could not create the settings folder" << info.absolutePath();
            return;
        }
        const QByteArray bytes = QJsonDocument(data).toJson(QJsonDocument::Indented);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrictToOwner(file) ||
            file.write(bytes) != bytes.size() || !file.commit()) {
            qCWarning(lcSettings).noquote() << "❌ Could not write the settings file" << path << file.errorString();
            return;
        }
        lastFileBytes = bytes;
        lastFileExisted = true;
    }

    // Delivers the new values of the named keys to their observers.
    void dispatch(const QSet<QString>& names, const QJsonObject& snapshot) {
        if (names.isEmpty()) {
            return;
        }
        const auto targets = observers->matching([&](const Observer& o) { return names.contains(o.name); });
        for (const auto& observer : targets) {
            post(observer, snapshot.value(observer->name));
        }
    }
};

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent), d(std::make_shared<Impl>()) {
    d->path = filePath;
    reload();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        setUpWatcher();
    } else if (!parent) {
        moveToThread(app->thread());
        QueuedCall::post(this, [this] { setUpWatcher(); });
    }
}

SettingsStore::~SettingsStore() { d->observers->removeAll(); }

SettingsStore& SettingsStore::shared() {
    // Lives for the whole process.
    static SettingsStore* instance = [] {
        // Pelu's own settings folder, maybe made before settings were kept private.
        PrivateFiles::tightenTree(QFileInfo(defaultFilePath()).absolutePath());
        return new SettingsStore(defaultFilePath());
    }();
    return *instance;
}

QString SettingsStore::defaultFilePath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QLatin1Char('/') + Constants::appId() + QStringLiteral("/settings.json");
}

QString SettingsStore::filePath() const { return d->path; }

std::optional<QString> SettingsStore::stringValue(const QString& name) const {
    const QJsonValue stored = rawValue(name);
    if (!stored.isString()) {
        return std::nullopt;
    }
    return stored.toString();
}

void SettingsStore::setStringValue(const QString& name, const QString& value) { setRawValue(name, value); }

SettingsObservation SettingsStore::observeString(const QString& name, QObject* context,
                                                 std::function<void(const std::optional<QString>&)> callback) {
    auto last = std::make_shared<std::optional<std::optional<QString>>>();
    auto deliver = [callback = std::move(callback), last](const QJsonValue& stored) {
        std::optional<QString> current;
        if (stored.isString()) {
            current = stored.toString();
        }
        if (*last && **last == current) {
            return;
        }
        *last = current;
        callback(current);
    };
    return addObserver(name, context, std::move(deliver));
}

QJsonValue SettingsStore::rawValue(const QString& name) const {
    QMutexLocker lock(&d->mutex);
    return d->data.value(name);
}

void SettingsStore::setRawValue(const QString& name, const QJsonValue& value) {
    QSet<QString> changed;
    QJsonObject snapshot;
    {
        QMutexLocker lock(&d->mutex);
        // An edit of the file that has not been read yet (the watcher waits
        // for editors to settle) is taken in first: writing ours must not
        // undo it.
        changed = d->takeInFileLocked();
        const QJsonValue old = d->data.value(name);
        if (!(old == value && old.type() == value.type())) {
            if (value.isUndefined()) {
                d->data.remove(name);
            } else {
                d->data.insert(name, value);
            }
            d->writeLocked();
            changed.insert(name);
        }
        snapshot = d->data;
    }
    d->dispatch(changed, snapshot);
    for (const QString& key : changed) {
        QueuedCall::onThreadOf(this, [this, key] { Q_EMIT valueChanged(key); });
    }
}

void SettingsStore::removeValue(const QString& name) { setRawValue(name, QJsonValue(QJsonValue::Undefined)); }

QJsonObject SettingsStore::snapshot() const {
    QMutexLocker lock(&d->mutex);
    return d->data;
}

void SettingsStore::reload() {
    QSet<QString> changed;
    QJsonObject snapshot;
    {
        // Read under the lock, so a write of ours cannot slip in between
        // reading the file and taking its content.
        QMutexLocker lock(&d->mutex);
        changed = d->takeInFileLocked();
        snapshot = d->data;
    }
    d->dispatch(changed, snapshot);
    for (const QString& name : changed) {
        QueuedCall::onThreadOf(this, [this, name] { Q_EMIT valueChanged(name); });
    }
}

SettingsObservation SettingsStore::addObserver(const QString& name, QObject* context,
                                               std::function<void(const QJsonValue&)> deliver) {
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->context = context ? context : this;
    observer->deliver = std::move(deliver);
    SettingsObservation token = d->observers->add(observer);

    // A store made before the application object existed starts watching its
    // file once someone observes it.
    if (!d->watcher && QCoreApplication::instance() && thread() == QCoreApplication::instance()->thread()) {
        QueuedCall::onThreadOf(this, [this] { setUpWatcher(); });
    }

    // The current value first.
    if (observer->context->thread() == QThread::currentThread()) {
        observer->deliver(rawValue(name));
    } else {
        post(observer, rawValue(name));
    }
    return token;
}

void SettingsStore::setUpWatcher() {
    if (d->watcher) {
        return;
    }
    const QFileInfo info(d->path);
    PrivateFiles::makeFolder(info.absolutePath());
    d->watcher = new QFileSystemWatcher(this);
    d->reloadTimer = new QTimer(this);
    d->reloadTimer->setSingleShot(true);
    // Editors write in several steps; read once they have settled.
    d->reloadTimer->setInterval(50);
    connect(d->reloadTimer, &QTimer::timeout, this, [this] {
        // Watch a file that has just appeared before reading it: what is
        // written after the read then still tells, and what was written
        // before it is read now.
        if (QFileInfo::exists(d->path) && !d->watcher->files().contains(d->path)) {
            d->watcher->addPath(d->path);
        }
        reload();
    });
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsStore::scheduleReload);
    connect(d->watcher, &QFileSystemWatcher::fileChanged, this, &SettingsStore::scheduleReload);
    d->watcher->addPath(info.absolutePath());
    if (info.exists()) {
        d->watcher->addPath(d->path);
    }
}

void SettingsStore::scheduleReload() {
    if (d->reloadTimer) {
        d->reloadTimer->start();
    }
}
