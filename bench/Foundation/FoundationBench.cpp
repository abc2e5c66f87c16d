// Costs of the calls made on every card and every settings read.
#include "Services/App/LanguageSettingLink.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_L10nLookup(benchmark::State& state) {
    // Declared before the store and so removed after it, together with the settings file.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    // The fixed language list makes the lookup the same on any machine, whatever its system
    // language.
    const auto l10n = LanguageSettingLink::makeL10n(store, [] { return QStringList{QStringLiteral("de-DE")}; });
    const QString key = QStringLiteral("prefs.cat_companion");  // falls back to English
    for (auto _ : state) {
        benchmark::DoNotOptimize(l10n->text(key));
    }
}
BENCHMARK(BM_L10nLookup);

void BM_L10nLookupFromSystemLanguages(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    // No language list is passed here, unlike in the benchmark above.
    const auto l10n = LanguageSettingLink::makeL10n(store);
    const QString key = QStringLiteral("card.title_files_with_count");
    for (auto _ : state) {
        benchmark::DoNotOptimize(l10n->text(key));
    }
}
BENCHMARK(BM_L10nLookupFromSystemLanguages);

void BM_L10nFormat(benchmark::State& state) {
    const QString pattern = QStringLiteral("%1$@ · %2$@ — %lld Files");
    // Two strings for the numbered placeholders and a 64-bit integer for %lld.
    const QVariantList args{QStringLiteral("Safari"), QStringLiteral("2 minutes ago"), qint64(12)};
    for (auto _ : state) {
        benchmark::DoNotOptimize(L10n::format(pattern, args));
    }
}
BENCHMARK(BM_L10nFormat);

void BM_SettingsRead(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    // Stores a value for the first key, while the second is never set here. Each iteration thus
    // times two reads, one with a stored value and one without.
    store.setValue(SettingsKeys::ignoreApps, SettingsKeys::ignoreApps.defaultValue);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.value(SettingsKeys::ignoreApps));
        benchmark::DoNotOptimize(store.value(SettingsKeys::panelDockEdge));
    }
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsWrite(benchmark::State& state) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    bool on = false;
    for (auto _ : state) {
        // Flips the value on each pass, beginning with true, so that no write repeats the value
        // before it.
        store.setValue(SettingsKeys::playSound, on = !on);
    }
}
BENCHMARK(BM_SettingsWrite);

}  // namespace
