#include "Storage/SettingsStore.h"
#include "Utils/L10n.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class L10nTest : public ::testing::Test {
protected:
    L10nTest() : store(dir.filePath(QStringLiteral("settings.json"))) {}

    L10n makeL10n(QStringList preferred = {QStringLiteral("en-US")}) {
        return L10n(store, [preferred] { return preferred; });
    }

    QTemporaryDir dir;
    SettingsStore store;
};

TEST_F(L10nTest, LookupFallsBackToEnglishThenToTheKey) {
    store.setStringValue(SettingsKeys::appLanguage, QStringLiteral("de"));
    L10n l10n(store, [] { return QStringList{}; });
    EXPECT_EQ(l10n.effectiveLanguage(), QStringLiteral("de"));
    EXPECT_EQ(l10n.text(QStringLiteral("prefs.cat_companion")), QStringLiteral("My Cat"));
    EXPECT_EQ(l10n.text(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    EXPECT_EQ(l10n.text(QStringLiteral("general.untitled")).isEmpty(), false);
}

}  // namespace
