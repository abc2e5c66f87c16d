#pragma once

#include "Storage/Settings/IgnoreApp.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The applications whose copies are never captured, kept sorted by name and
// stored in the setting `ignoreApps`. Main thread only.
class IgnoreAppsService : public QObject {
    Q_OBJECT

public:
    explicit IgnoreAppsService(QObject* parent = nullptr);

    const QList<IgnoreApp>& ignoreApps() const { return ignoreApps_; }
    // Replaces the list in memory; listeners hear of it only when it differs.
    void setIgnoreApps(const QList<IgnoreApp>& apps);

    // True when an entry's appId equals the given one exactly.
    bool shouldIgnoreApp(const std::optional<QString>& appId) const;
    static bool listContains(const QList<IgnoreApp>& apps, const std::optional<QString>& appId);

    void loadIgnoreApps();
    void addIgnoreApp(const QString& appId, const QString& name);
    void removeIgnoreApp(const IgnoreApp& app);

    // Stable sort by name, ignoring case, in the user's collation.
    static QList<IgnoreApp> sortedByName(QList<IgnoreApp> apps);

Q_SIGNALS:
    void ignoreAppsChanged();

private:
    void saveIgnoreApps();

    QList<IgnoreApp> ignoreApps_;
};
