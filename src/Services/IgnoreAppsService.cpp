/*
 * Keeps the list of applications to ignore in memory and in the settings. Loading, adding and
 * removing all go through setIgnoreApps(), which announces a changed list; adding and removing
 * then save it. Entries are recognised by bundle id alone, while the name serves for sorting and
 * log lines.
 */
#include "Services/IgnoreAppsService.h"

#include "Storage/SettingsKeys.h"
#include "Storage/SettingsStore.h"
#include "Utils/Logging.h"

#include <QCollator>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcIgnoreApps, "ignore-apps-service")

IgnoreAppsService::IgnoreAppsService(QObject* parent) : QObject(parent) {
    loadIgnoreApps();
}

void IgnoreAppsService::setIgnoreApps(const QList<IgnoreApp>& apps) {
    // An equal list emits nothing, so listeners are not woken for no change. This method neither
    // sorts nor saves; callers do that themselves.
    if (apps == ignoreApps_) {
        return;
    }
    ignoreApps_ = apps;
    Q_EMIT ignoreAppsChanged();
}

bool IgnoreAppsService::shouldIgnoreApp(const std::optional<QString>& bundleId) const {
    return listContains(ignoreApps_, bundleId);
}

bool IgnoreAppsService::listContains(const QList<IgnoreApp>& apps, const std::optional<QString>& bundleId) {
    // An application without a known id is never ignored.
    if (!bundleId) {
        return false;
    }
    // The comparison is exact, including case.
    return std::any_of(apps.begin(), apps.end(), [&](const IgnoreApp& app) { return app.bundleId == *bundleId; });
}

QList<IgnoreApp> IgnoreAppsService::sortedByName(QList<IgnoreApp> apps) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps entries whose names compare equal in their earlier order, so the list
    // does not shuffle between loads.
    std::stable_sort(apps.begin(), apps.end(), [&](const IgnoreApp& a, const IgnoreApp& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

void IgnoreAppsService::loadIgnoreApps() {
    // The constructor also comes through here, before anyone can have connected, so the signal of
    // that first load reaches no listener.
    setIgnoreApps(sortedByName(SettingsStore::shared().value(SettingsKeys::ignoreApps)));
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("✅ 已加载忽略应用: %1 个").arg(ignoreApps_.size());
}

void IgnoreAppsService::saveIgnoreApps() {
    SettingsStore::shared().setValue(SettingsKeys::ignoreApps, ignoreApps_);
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("💾 已保存忽略应用: %1 个").arg(ignoreApps_.size());
}

void IgnoreAppsService::addIgnoreApp(const QString& bundleId, const QString& name) {
    if (listContains(ignoreApps_, bundleId)) {
        qCWarning(lcIgnoreApps).noquote() << QStringLiteral("⚠️ 应用已在忽略列表中: %1 (%2)").arg(name, bundleId);
        return;
    }
    // Works on a copy, because setIgnoreApps() must compare the new list with the old one to
    // notice the change.
    QList<IgnoreApp> apps = ignoreApps_;
    apps.append(IgnoreApp{bundleId, name});
    setIgnoreApps(sortedByName(std::move(apps)));
    saveIgnoreApps();
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("✅ 已添加忽略应用: %1 (%2)").arg(name, bundleId);
}

void IgnoreAppsService::removeIgnoreApp(const IgnoreApp& app) {
    QList<IgnoreApp> apps = ignoreApps_;
    const qsizetype before = apps.size();
    // Only the id has to match; an entry is removed even if the given name differs. Removal keeps
    // the order, so no new sort is needed.
    apps.removeIf([&](const IgnoreApp& entry) { return entry.bundleId == app.bundleId; });
    if (apps.size() == before) {
        qCWarning(lcIgnoreApps).noquote()
            << QStringLiteral("⚠️ 忽略列表中没有该应用: %1 (%2)").arg(app.name, app.bundleId);
        return;
    }
    setIgnoreApps(apps);
    saveIgnoreApps();
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("🗑️ 已移除忽略应用: %1").arg(app.name);
}
