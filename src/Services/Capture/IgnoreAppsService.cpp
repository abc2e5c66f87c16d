/*
 * Keeps the list of ignored applications in memory and writes it back to the settings after an add
 * or a remove. Reads come from the settings once at construction and then from memory. Changes run
 * through setIgnoreApps, which signals listeners, and the store is written after that, so
 * listeners run before the new list is saved.
 */
#include "Services/Capture/IgnoreAppsService.h"

#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Base/Logging.h"

#include <QCollator>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcIgnoreApps, "ignore-apps-service")

IgnoreAppsService::IgnoreAppsService(QObject* parent) : QObject(parent) {
    loadIgnoreApps();
}

void IgnoreAppsService::setIgnoreApps(const QList<IgnoreApp>& apps) {
    if (apps == ignoreApps_) {
        return;
    }
    // Assigned before the signal, so a listener that reads ignoreApps() sees the new list.
    ignoreApps_ = apps;
    Q_EMIT ignoreAppsChanged();
}

bool IgnoreAppsService::shouldIgnoreApp(const std::optional<QString>& appId) const {
    return listContains(ignoreApps_, appId);
}

bool IgnoreAppsService::listContains(const QList<IgnoreApp>& apps, const std::optional<QString>& appId) {
    if (!appId) {
        return false;
    }
    return std::any_of(apps.begin(), apps.end(), [&](const IgnoreApp& app) { return app.appId == *appId; });
}

QList<IgnoreApp> IgnoreAppsService::sortedByName(QList<IgnoreApp> apps) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const IgnoreApp& a, const IgnoreApp& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

void IgnoreAppsService::loadIgnoreApps() {
    // A list loaded out of order is sorted in memory only; the setting keeps its order until the
    // next save.
    setIgnoreApps(sortedByName(SettingsStore::shared().value(SettingsKeys::ignoreApps)));
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("✅ 已加载忽略应用: %1 个").arg(ignoreApps_.size());
}

void IgnoreAppsService::saveIgnoreApps() {
    SettingsStore::shared().setValue(SettingsKeys::ignoreApps, ignoreApps_);
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("💾 已保存忽略应用: %1 个").arg(ignoreApps_.size());
}

void IgnoreAppsService::addIgnoreApp(const QString& appId, const QString& name) {
    if (listContains(ignoreApps_, appId)) {
        qCWarning(lcIgnoreApps).noquote() << QStringLiteral("⚠️ 应用已在忽略列表中: %1 (%2)").arg(name, appId);
        return;
    }
    // Works on a copy: if ignoreApps_ were changed in place, setIgnoreApps would find both lists
    // equal and send no signal.
    QList<IgnoreApp> apps = ignoreApps_;
    apps.append(IgnoreApp{appId, name});
    setIgnoreApps(sortedByName(std::move(apps)));
    saveIgnoreApps();
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("✅ 已添加忽略应用: %1 (%2)").arg(name, appId);
}

void IgnoreAppsService::removeIgnoreApp(const IgnoreApp& app) {
    QList<IgnoreApp> apps = ignoreApps_;
    const qsizetype before = apps.size();
    // Matches by appId alone, so a different name does not matter and duplicates go together.
    // Removal keeps the order, hence no new sort.
    apps.removeIf([&](const IgnoreApp& entry) { return entry.appId == app.appId; });
    if (apps.size() == before) {
        qCWarning(lcIgnoreApps).noquote()
            << QStringLiteral("⚠️ 忽略列表中没有该应用: %1 (%2)").arg(app.name, app.appId);
        return;
    }
    setIgnoreApps(apps);
    saveIgnoreApps();
    qCInfo(lcIgnoreApps).noquote() << QStringLiteral("🗑️ 已移除忽略应用: %1").arg(app.name);
}
