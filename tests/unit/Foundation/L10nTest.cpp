/*
 * Checks the translation tables, the lookup and formatting in L10n, the language choice kept in
 * the settings, and the Qt texts that follow that choice. Most tests share a fixture with a
 * settings file in a temporary directory and one store over it. An L10n built there is linked to
 * that store, so a language set on it reaches the file, and a change of the file comes back once
 * events are handled. The tests of formatting and of the environment call static functions and
 * need neither file nor store.
 */
#include "Services/App/LanguageService.h"
#include "Services/App/LanguageSettingLink.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/KeyNameTranslator.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Localization/L10nQtTranslator.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

class L10nTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }

    // The preferred system languages are passed in, so results do not depend on the machine's
    // locale. With the default list the choice "system" resolves to English. The lambda keeps its
    // own copy of the list and can be called after this function has returned.
    std::unique_ptr<L10n> makeL10n(QStringList preferred = {QStringLiteral("en-US")}) {
        return LanguageSettingLink::makeL10n(store, [preferred] { return preferred; });
    }

    QTemporaryDir dir;
    // Must stay below dir: its initialiser uses the directory's path, and members are destroyed in
    // reverse order, so the store is gone before the directory is deleted.
    SettingsStore store{dir.filePath(QStringLiteral("settings.json"))};
};

// Collects the placeholders of a text, with an optional position such as "2$" as part of each.
// Sorting lets a translation put them in another order: "%2$@ (%lld)" and "%lld: %2$@" both give
// {"%2$@", "%lld"}. A changed type or a lost placeholder still makes the lists differ.
QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(%(?:\d+\$)?(?:@|l{0,2}[diu]))"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        found.append(it.next().captured());
    }
    found.sort();
    return found;
}

TEST_F(L10nTest, TablesHoldTheExpectedKeysWithTheEnglishPlaceholders) {
    const auto& tables = L10n::strings();
    ASSERT_EQ(tables.size(), 5);
    const auto& en = tables.value(QStringLiteral("en"));
    EXPECT_EQ(en.size(), 207);
    // Three fewer than English. A key that a table lacks is looked up in English, so a shorter
    // table is allowed.
    EXPECT_EQ(tables.value(QStringLiteral("zh")).size(), 204);
    for (const char* code : {"de", "ja", "ko"}) {
        EXPECT_EQ(tables.value(QString::fromLatin1(code)).size(), 207) << code;
        EXPECT_TRUE(tables.value(QString::fromLatin1(code)).contains(QStringLiteral("prefs.cat_companion")));
        EXPECT_TRUE(tables.value(QString::fromLatin1(code)).contains(QStringLiteral("prefs.cat_companion_show")));
    }
    // One of the keys missing here; the lookup test below relies on that to reach the English
    // text.
    EXPECT_FALSE(tables.value(QStringLiteral("zh")).contains(QStringLiteral("%@ · %@")));
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        for (auto it = table->begin(); it != table->end(); ++it) {
            // English is the fallback for the other languages, so a key it lacks would have no
            // text outside this one table. The assertion stops the test because the placeholder
            // comparison needs the English value.
            ASSERT_TRUE(en.contains(it.key())) << qPrintable(table.key()) << " " << qPrintable(it.key());
            EXPECT_EQ(placeholders(it.value()), placeholders(en.value(it.key())))
                << qPrintable(table.key()) << " " << qPrintable(it.key());
            EXPECT_FALSE(it.value().isEmpty()) << qPrintable(table.key()) << " " << qPrintable(it.key());
        }
    }
    // A few texts that must stand exactly as given.
    EXPECT_EQ(en.value(QStringLiteral("%@ · %@")), QStringLiteral("%1$@ · %2$@"));
    EXPECT_EQ(en.value(QStringLiteral("prefs.clear_history_button")), QStringLiteral("Clear History…"));
    EXPECT_TRUE(en.value(QStringLiteral("accessibility.permission.message"))
                    .contains(QStringLiteral("“%@” paste it into the current app")));
    // The text must hold two real line feeds, not the characters backslash and n.
    EXPECT_TRUE(en.value(QStringLiteral("accessibility.permission.message")).contains(QStringLiteral("\n\nThis X server")));
    // The permission texts and the other devices' clipboard speak of this platform only.
    for (auto table = tables.cbegin(); table != tables.cend(); ++table) {
        EXPECT_FALSE(table.value().value(QStringLiteral("accessibility.permission.message")).contains(QStringLiteral("macOS")))
            << qPrintable(table.key());
        const QString remote = table.value().value(QStringLiteral("prefs.remote_clipboard_desc"));
        // A table without the key gives an empty text, which would pass the checks for unwanted
        // words, so emptiness is ruled out first.
        EXPECT_FALSE(remote.isEmpty()) << qPrintable(table.key());
        for (const char* device : {"iPhone", "iPad"}) {
            EXPECT_FALSE(remote.contains(QLatin1String(device))) << qPrintable(table.key());
        }
        // Content from other devices arrives here through these two, and the
        // section says so, under a plain heading, not another platform's feature.
        for (const char* program : {"KDE Connect", "GSConnect"}) {
            EXPECT_TRUE(remote.contains(QLatin1String(program))) << qPrintable(table.key());
        }
        const QString heading = table.value().value(QStringLiteral("prefs.remote_clipboard"));
        EXPECT_FALSE(heading.isEmpty()) << qPrintable(table.key());
        for (const char* feature : {"Universal", "Universelle", "通用剪贴板", "ユニバーサル", "공용 클립보드"}) {
            // These words go beyond Latin-1 and are decoded as UTF-8, unlike the ASCII device and
            // program names above.
            EXPECT_FALSE(heading.contains(QString::fromUtf8(feature))) << qPrintable(table.key());
        }
    }
    // Each entry lists its texts in the order of the codes below: Chinese, German, Japanese,
    // Korean. The two arrays are read with the same index, so a new language must be added at the
    // same place in both.
    const std::map<std::string, std::array<const char*, 4>> samples{
        {"general.history_space_name", {"历史记录", "Verlauf", "履歴", "기록"}},
        {"system_language", {"跟随系统", "System", "システム", "시스템"}},
        {"date.day_before_yesterday", {"前天", "vorgestern", "一昨日", "그저께"}},
        {"card.title_files_with_count", {"%lld 个文件", "%lld Dateien", "%lld 個のファイル", "파일 %lld개"}},
        {"actions.search_placeholder", {"操作…", "Aktionen …", "アクション…", "작업…"}},
        {"usage_stats.value.placeholder", {"-", "-", "-", "-"}},
    };
    const char* codes[] = {"zh", "de", "ja", "ko"};
    for (const auto& [key, texts] : samples) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(tables.value(QString::fromLatin1(codes[i])).value(QString::fromStdString(key)),
                      QString::fromUtf8(texts[i]))
                << key << " " << codes[i];
        }
    }
    EXPECT_EQ(tables.value(QStringLiteral("zh")).value(QStringLiteral("prefs.cat_companion")), QStringLiteral("我的小猫"));
}

// A lookup goes through the table of the current language, then the English one, and ends with the
// key itself. The language is switched on one L10n throughout, so every change has to affect the
// very next lookup.
TEST_F(L10nTest, LookupTriesTheLanguageThenEnglishThenTheKey) {
    auto l10n = makeL10n();
    l10n->setLanguage(QStringLiteral("de"));
    EXPECT_EQ(l10n->text(QStringLiteral("general.history_space_name")), QStringLiteral("Verlauf"));
    EXPECT_EQ(l10n->text(QStringLiteral("prefs.cat_companion")), QStringLiteral("Meine Katze"));
    EXPECT_EQ(l10n->text(QStringLiteral("usage_stats.value.days.one"), QStringLiteral("1")), QStringLiteral("1 Tag"));
    // An unknown key comes back as it is, so a missing text shows up by its name instead of as a
    // blank.
    EXPECT_EQ(l10n->text(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
    l10n->setLanguage(QStringLiteral("zh"));
    // The Chinese table has no such key, so the English text is returned, with its placeholders
    // unfilled because no arguments were passed.
    EXPECT_EQ(l10n->text(QStringLiteral("%@ · %@")), QStringLiteral("%1$@ · %2$@"));
    EXPECT_EQ((*l10n)[QStringLiteral("general.untitled")], QStringLiteral("未命名"));
    // A code without a table yields English.
    l10n->setLanguage(QStringLiteral("fr"));
    // The effective language stays "fr" although there is no French table; the fall back to
    // English happens in the lookup. This value is therefore no proof that a table exists.
    EXPECT_EQ(l10n->effectiveLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(l10n->text(QStringLiteral("general.untitled")), QStringLiteral("Untitled"));
    // Lookup with arguments fills the placeholders.
    l10n->setLanguage(QStringLiteral("ko"));
    EXPECT_EQ(l10n->text(QStringLiteral("card.title_files_with_count"), qint64(3)), QStringLiteral("파일 3개"));
}

// A stored choice is normalised while the L10n is built. Regional or script forms of a known
// language shrink to its code ("de-AT" becomes "de") and "auto" becomes "system". Other codes stay
// as they are: "pt-BR" is kept, and "ZH" too, because the comparison respects case. Without a
// stored choice the language is "system" and the file is left alone.
TEST_F(L10nTest, StoredChoiceIsNormalisedAndWrittenBackOnlyWhenItChanged) {
    struct Case {
        // No value means that the key is absent before the L10n is built.
        std::optional<QString> stored;
        QString language;
        // What the file holds afterwards; no value means the key is still absent.
        std::optional<QString> after;
    };
    const Case cases[] = {
        {QStringLiteral("zh-Hant"), QStringLiteral("zh"), QStringLiteral("zh")},
        {QStringLiteral("zh-Hans"), QStringLiteral("zh"), QStringLiteral("zh")},
        {QStringLiteral("auto"), QStringLiteral("system"), QStringLiteral("system")},
        {QStringLiteral("ja-JP"), QStringLiteral("ja"), QStringLiteral("ja")},
        {QStringLiteral("ko-KR"), QStringLiteral("ko"), QStringLiteral("ko")},
        {QStringLiteral("de-AT"), QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("en"), QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("pt-BR"), QStringLiteral("pt-BR"), QStringLiteral("pt-BR")},
        {QStringLiteral("ZH"), QStringLiteral("ZH"), QStringLiteral("ZH")},
        {std::nullopt, QStringLiteral("system"), std::nullopt},
    };
    for (const Case& c : cases) {
        QFile::remove(path());
        // The store outlives the cases, so after the file is deleted it has to reread, or the
        // previous case's value would remain in its memory.
        store.reload();
        if (c.stored) {
            store.setStringValue(SettingsKeys::appLanguage, *c.stored);
        }
        auto l10n = makeL10n();
        EXPECT_EQ(l10n->language(), c.language) << qPrintable(c.stored.value_or(QStringLiteral("<none>")));
        // A new store reads what is on disk, not what the fixture's store remembers.
        EXPECT_EQ(SettingsStore(path()).stringValue(SettingsKeys::appLanguage), c.after);
    }
    // A fresh installation writes nothing at all.
    EXPECT_FALSE(QFile::exists(path()));
}

// Unlike a value found at start, an assigned one is not normalised: "de-CH" is stored and reported
// as given, and just the effective language is reduced to "de".
TEST_F(L10nTest, AssignmentStoresTheTextUnchangedAndAnnouncesIt) {
    auto l10n = makeL10n();
    QSignalSpy spy(l10n.get(), &L10n::languageChanged);
    l10n->setLanguage(QStringLiteral("de-CH"));
    EXPECT_EQ(l10n->language(), QStringLiteral("de-CH"));
    EXPECT_EQ(l10n->effectiveLanguage(), QStringLiteral("de"));
    EXPECT_EQ(store.stringValue(SettingsKeys::appLanguage), QStringLiteral("de-CH"));
    l10n->setLanguage(QStringLiteral("de-CH"));
    // Assigning the value already held announces it again, so two calls give two signals.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(L10nTest, AChoiceStoredElsewhereTakesEffectAtOnceAndOurOwnWritesDoNotUndoNewerOnes) {
    auto l10n = makeL10n();
    QSignalSpy spy(l10n.get(), &L10n::languageChanged);
    // Another writer of the same file (a hand edit, another program).
    SettingsStore other(path());
    other.setStringValue(SettingsKeys::appLanguage, QStringLiteral("de"));
    // Runs the event loop until the signal comes, for at most five seconds. The change is made
    // through another store object, so it does not arrive inside the call that writes it.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(l10n->language(), QStringLiteral("de"));
    EXPECT_EQ(l10n->text(QStringLiteral("general.search")), QStringLiteral("Suchen"));
    // Removing the choice means following the system again.
    other.removeValue(SettingsKeys::appLanguage);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(l10n->language(), QStringLiteral("system"));
    // "system" resolves through the list given to makeL10n, here "en-US".
    EXPECT_EQ(l10n->effectiveLanguage(), QStringLiteral("en"));

    // Two quick assignments: the delivery of the first write arrives after
    // the second and changes nothing.
    spy.clear();
    l10n->setLanguage(QStringLiteral("ja"));
    l10n->setLanguage(QStringLiteral("ko"));
    QCoreApplication::processEvents();  // the store's queued deliveries
    QCoreApplication::processEvents();
    EXPECT_EQ(l10n->language(), QStringLiteral("ko"));
    // One signal for each assignment. Had the late delivery of "ja" been applied, the language
    // would have gone back and further signals would have been counted.
    EXPECT_EQ(spy.count(), 2);
}

// Just the first preferred language counts. For {"pt-BR", "zh"} the result is English, although
// there is a Chinese table for the second entry. Region and script are dropped, so "zh-Hant-TW"
// gives "zh", and an empty list gives English. No language is stored here, so each L10n starts
// with "system".
TEST_F(L10nTest, SystemChoiceFollowsTheFirstPreferredLanguage) {
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("zh-Hant-TW")}, QStringLiteral("zh")},
        {{QStringLiteral("ja-JP"), QStringLiteral("de")}, QStringLiteral("ja")},
        {{QStringLiteral("ko")}, QStringLiteral("ko")},
        {{QStringLiteral("de-CH")}, QStringLiteral("de")},
        {{QStringLiteral("pt-BR"), QStringLiteral("zh")}, QStringLiteral("en")},
        {{QStringLiteral("pt")}, QStringLiteral("en")},
        {{}, QStringLiteral("en")},
    };
    for (const auto& [preferred, expected] : cases) {
        auto l10n = makeL10n(preferred);
        EXPECT_EQ(l10n->effectiveLanguage(), expected) << qPrintable(preferred.join(','));
    }
}

// Sets environment variables for one scope and restores them afterwards.
class ScopedEnvironment {
public:
    // All four locale variables are saved and cleared before the given ones are set, so the values
    // of the surrounding session cannot leak into a case. Pass only names from this list: others
    // would be set but not restored.
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // The value is copied, since the pointer from getenv may become invalid when the
            // environment changes. A variable that was not set is kept as nullopt, distinct from
            // one set to an empty text.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            setenv(name, value, 1);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    // Name and former value of each variable; nullopt makes the destructor unset it.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// LANGUAGE is a colon-separated list that comes before the locale: "zh_TW:en" with LANG
// "en_US.UTF-8" gives zh-TW, en, en-US. For the locale itself LC_ALL wins over LC_MESSAGES, and
// that over LANG. Encoding and modifier are cut off, so "ko_KR.UTF-8@euro" becomes "ko-KR". The C
// locale names no language and leaves the list empty, which resolves to English.
TEST(L10nSystemLanguages, ReadFromTheEnvironment) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> environment;
        QStringList expected;
        QString language;
    };
    const Case cases[] = {
        {{{"LANGUAGE", "zh_TW:en"}, {"LANG", "en_US.UTF-8"}},
         {QStringLiteral("zh-TW"), QStringLiteral("en"), QStringLiteral("en-US")},
         QStringLiteral("zh")},
        {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {QStringLiteral("de-DE")}, QStringLiteral("de")},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, {QStringLiteral("ja-JP")}, QStringLiteral("ja")},
        {{{"LANG", "ko_KR.UTF-8@euro"}}, {QStringLiteral("ko-KR")}, QStringLiteral("ko")},
        {{{"LANG", "pt"}}, {QStringLiteral("pt")}, QStringLiteral("en")},
        {{{"LANG", "C.UTF-8"}}, {}, QStringLiteral("en")},
        {{}, {}, QStringLiteral("en")},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so the environment is restored before the next case
        // saves it again.
        ScopedEnvironment environment(c.environment);
        const QStringList preferred = L10n::systemPreferredLanguages();
        EXPECT_EQ(preferred, c.expected);
        EXPECT_EQ(L10n::languageForPreferred(preferred), c.language);
    }
}

struct FormatCase {
    const char* pattern;
    QVariantList args;
    const char* expected;
};

// Takes the array by reference, so its length is deduced and the loop covers all cases without a
// count. A failure prints the pattern.
template <size_t N>
void expectFormats(const FormatCase (&cases)[N]) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(L10n::format(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected)) << c.pattern;
    }
}

// Numbered placeholders choose their argument by position, counted from 1: "%2$@ (%1$@)" with a
// and b gives "b (a)". "%%" stands for one percent sign and uses up no argument. The letter does
// not have to match the argument's type: a text passed to "%d" is inserted as it is, and a number
// passed to "%@" is written out. The nine billion case does not fit into 32 bits.
TEST(L10nFormat, FillsEachPlaceholderKind) {
    const FormatCase cases[] = {
        {"%@ is empty", {QStringLiteral("Work")}, "Work is empty"},
        {"%d characters", {42}, "42 characters"},
        {"%lld Files", {qint64(9'000'000'000LL)}, "9000000000 Files"},
        {"%1$@ · %2$@", {QStringLiteral("a"), QStringLiteral("b")}, "a · b"},
        {"%2$@ (%1$@)", {QStringLiteral("a"), QStringLiteral("b")}, "b (a)"},
        {"파일 %lld개", {qint64(3)}, "파일 3개"},
        {"100%% of %d", {5}, "100% of 5"},
        {"%d", {-7}, "-7"},
        {"%@", {12}, "12"},
        {"%d", {QStringLiteral("x")}, "x"},
    };
    expectFormats(cases);
}

// Formatting must return a text for malformed input as well. A position that is merely too high
// for the arguments, as in "%3$@", becomes empty. Position 0 and a number too large for an int are
// no placeholders and stay as written, as does a conversion with more than two l's.
TEST(L10nFormat, HostilePatternsAndArgumentsStayHarmless) {
    const FormatCase cases[] = {
        // Conversions we do not fill are left as text.
        {"%s %n %x %p %f", {QStringLiteral("a")}, "%s %n %x %p %f"},
        {"%@ %s", {QStringLiteral("a")}, "a %s"},
        // Missing arguments become empty; extra ones are ignored.
        {"%@ and %@", {QStringLiteral("one")}, "one and "},
        {"%d", {}, ""},
        {"%3$@", {QStringLiteral("a")}, ""},
        {"%@", {QStringLiteral("a"), QStringLiteral("b")}, "a"},
        // An argument's own placeholders are not expanded again.
        {"%@", {QStringLiteral("%@ %n %d")}, "%@ %n %d"},
        // Trailing and odd forms.
        {"50%", {}, "50%"},
        {"%", {}, "%"},
        {"%0$@", {QStringLiteral("a")}, "%0$@"},
        {"%99999999999$@", {QStringLiteral("a")}, "%99999999999$@"},
        {"%lllld", {1}, "%lllld"},
    };
    expectFormats(cases);
}

// The service keeps its choice in the L10n: setting one writes its raw value through to the store,
// and reading maps the current text back to a choice.
TEST_F(L10nTest, LanguageServiceMapsChoicesOntoTheStoredText) {
    auto l10n = makeL10n();
    LanguageService service(l10n.get());
    EXPECT_EQ(service.currentLanguage(), LanguageService::Language::system);

    service.setCurrentLanguage(LanguageService::Language::japanese);
    EXPECT_EQ(store.stringValue(SettingsKeys::appLanguage), QStringLiteral("ja"));
    EXPECT_EQ(l10n->text(QStringLiteral("general.history_space_name")), QStringLiteral("履歴"));

    // A stored code that is no choice reads as system, while lookups use it.
    l10n->setLanguage(QStringLiteral("de-CH"));
    EXPECT_EQ(service.currentLanguage(), LanguageService::Language::system);
    EXPECT_EQ(l10n->effectiveLanguage(), QStringLiteral("de"));

    service.setCurrentLanguage(LanguageService::Language::system);
    EXPECT_EQ(store.stringValue(SettingsKeys::appLanguage), QStringLiteral("system"));

    // Fixes both the order of the choices and their names. The name of "system" is in the
    // interface language, English at this point, while the others are each written in their own
    // language.
    QStringList raw;
    QStringList names;
    for (LanguageService::Language language : LanguageService::Language::allCases()) {
        raw.append(language.rawValue());
        names.append(language.displayName(*l10n));
    }
    EXPECT_EQ(raw, (QStringList{"system", "en", "de", "ja", "ko", "zh"}));
    EXPECT_EQ(names, (QStringList{"System", "English", "Deutsch", "日本語", "한국어", "简体中文"}));
    // Raw values have to match exactly; the normalising of "zh-Hans" to "zh" belongs to the L10n,
    // not to this conversion.
    EXPECT_EQ(LanguageService::Language::fromRaw(u"zh-Hans"), std::nullopt);
    EXPECT_EQ(LanguageService::Language::fromRaw(u"ko"), LanguageService::Language::korean);
}

TEST_F(L10nTest, QtOwnTextsFollowTheInterfaceLanguage) {
    auto l10n = makeL10n();
    L10nQtTranslator qtTexts(l10n.get());
    KeyNameTranslator keyNames;  // asked first, as in the application
    QCoreApplication::installTranslator(&qtTexts);
    // Qt asks the translator installed last first, so the order of these two calls gives keyNames
    // its precedence.
    QCoreApplication::installTranslator(&keyNames);
    const QKeySequence shortcut(Qt::CTRL | Qt::META | Qt::Key_V);
    struct Case {
        const char* language;
        const char* loaded;  // the Qt catalogue in use; empty for Qt's own English
        // Null where just the loaded catalogue is checked.
        const char* shortcut;
    };
    const Case cases[] = {
        {"de", "de", "Super+Strg+V"},
        {"en", "", "Super+Ctrl+V"},
        {"zh", "zh", nullptr},
        {"ja", "ja", nullptr},
        {"ko", "ko", nullptr},
        {"fr", "", "Super+Ctrl+V"},  // no table of ours: English texts, Qt's too
        {"de-AT", "de", "Super+Strg+V"},
    };
    // One pair of translators goes through all cases. "fr" after "ko" therefore also shows that a
    // catalogue loaded before is dropped when the new language has none.
    for (const Case& c : cases) {
        l10n->setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(qtTexts.loadedLanguage(), QString::fromLatin1(c.loaded)) << c.language;
        if (c.shortcut) {
            EXPECT_EQ(shortcut.toString(QKeySequence::NativeText), QString::fromLatin1(c.shortcut)) << c.language;
        }
    }
    // Without Qt's catalogues the texts stay Qt's English ones.
    L10nQtTranslator missing(l10n.get(), dir.filePath(QStringLiteral("no-translations")));
    // German is chosen because a catalogue was loaded for it above; the different result comes
    // from the folder alone.
    l10n->setLanguage(QStringLiteral("de"));
    EXPECT_EQ(missing.loadedLanguage(), QString());
    EXPECT_TRUE(missing.isEmpty());
    // A translator without an answer returns a null string, and Qt then falls back to the source
    // text.
    EXPECT_EQ(missing.translate("QShortcut", "Ctrl"), QString());
    QCoreApplication::removeTranslator(&keyNames);
    QCoreApplication::removeTranslator(&qtTexts);
    // With both translators removed Qt's built-in key name is back: the shortcut reads "Meta"
    // where it read "Super".
    EXPECT_EQ(shortcut.toString(QKeySequence::NativeText), QStringLiteral("Meta+Ctrl+V"));
}

}  // namespace
