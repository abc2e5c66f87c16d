// A run that keeps its clips in memory says why and where, in the tray notice
// and in the tray menu: its clips are lost at quit otherwise unseen.
#include "Services/App/TrayNotices.h"
#include "Utils/Localization/L10n.h"
#include "support/TestEnvironment.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Holds the tray texts for a store file problem to their wording, then follows one report through
// to the user. The first test calls the static text functions of TrayNotices directly, once per
// language and cause. The second goes through the shared instance, which emits the notice signal
// and keeps the report for the menu. Both switch the language of the shared L10n and end by
// setting it back to "system". The second counts on no earlier report in the same process, since
// only the first one is announced.
const QString kStore = QStringLiteral("/home/someone/.local/share/com.bramblewick.pelu/Data/Pelu.store");
// Must stay the leading part of kStore: a text that names the whole file then contains the folder
// too.
const QString kFolder = QStringLiteral("/home/someone/.local/share/com.bramblewick.pelu/Data");

TEST(StoreProblemNotice, EachCauseIsToldInItsOwnWordsNamingTheFileOrItsFolder) {
    const struct {
        StoreFileProblem problem;
        QString named;  // what the texts name
        const char* englishTitle;
    } cases[] = {
        {StoreFileProblem::damaged, kStore, "History file is damaged"},
        {StoreFileProblem::otherVersion, kStore, "History file from another version"},
        {StoreFileProblem::unwritable, kFolder, "History cannot be saved"},
    };
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("de"),
                                    QStringLiteral("ja"), QStringLiteral("ko")}) {
        L10n::shared().setLanguage(language);
        QStringList titles;
        for (const auto& c : cases) {
            const QString title = TrayNotices::storeProblemTitle(c.problem);
            const QString message = TrayNotices::storeProblemMessage(c.problem, kStore);
            const QString menu = TrayNotices::storeProblemMenuTitle(c.problem, kStore);
            const std::string where = language.toStdString() + " " + title.toStdString();
            for (const QString& text : {title, message, menu}) {
                // A "%@" still in the text means the path was never filled in.
                EXPECT_FALSE(text.isEmpty() || text.contains(QStringLiteral("%@"))) << where;
                EXPECT_FALSE(text.startsWith(QStringLiteral("notice.")) || text.startsWith(QStringLiteral("menu.")))
                    << where << ": no text for " << text.toStdString();
            }
            EXPECT_TRUE(message.contains(c.named)) << where;
            EXPECT_TRUE(menu.contains(c.named)) << where;
            // Finding kFolder proves little here, as the full file path contains it; only the
            // absence of kStore shows that the folder alone is named.
            if (c.problem == StoreFileProblem::unwritable) {
                EXPECT_FALSE(message.contains(kStore)) << where;  // the folder, not a file that may not exist
            }
            if (language == QLatin1String("en")) {
                EXPECT_EQ(title, QString::fromUtf8(c.englishTitle));
            }
            titles.append(title);
        }
        // No cause is called by another's name ("damaged" for another version).
        EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 3) << language.toStdString();
    }
    // The loop ended in Korean, and the words sought below are English.
    L10n::shared().setLanguage(QStringLiteral("en"));
    EXPECT_TRUE(TrayNotices::storeProblemMessage(StoreFileProblem::otherVersion, kStore).contains(QStringLiteral("another version")));
    EXPECT_FALSE(TrayNotices::storeProblemMessage(StoreFileProblem::otherVersion, kStore).contains(QStringLiteral("damaged")));
    L10n::shared().setLanguage(QStringLiteral("system"));
}

TEST(StoreProblemNotice, AReportIsToldOnceAndStaysForTheMenu) {
    L10n::shared().setLanguage(QStringLiteral("en"));
    // Delivers what is already queued before the spy starts counting.
    QCoreApplication::processEvents();
    QSignalSpy notices(&TrayNotices::shared(), &TrayNotices::notice);
    TrayNotices::shared().reportStoreProblem(StoreFileProblem::unwritable, kStore);
    TrayNotices::shared().reportStoreProblem(StoreFileProblem::damaged, kStore);  // one notice per run
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.size() >= 1; }));
    // One more pass lets a second notice, if one was queued, arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("History cannot be saved"));
    EXPECT_TRUE(notices[0][1].toString().contains(kFolder));
    // The path is kept for an unwritable store as well, and as the file, not its folder.
    EXPECT_EQ(TrayNotices::shared().damagedStorePath(), kStore);
    EXPECT_EQ(TrayNotices::shared().storeProblemMenuTitle(),
              QStringLiteral("History cannot be saved in ") + kFolder);
    L10n::shared().setLanguage(QStringLiteral("system"));
}

}  // namespace
