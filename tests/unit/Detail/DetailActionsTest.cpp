/*
 * Tests the action offered for a clip: which records get one, how it is titled, and what
 * performing it does to the panel and the warnings. The fixture gives ClipRecordDetailWorkspace
 * its own handlers, so reveals, opens and application name lookups end in the fixture's lists and
 * flags. A test sets flags such as revealResult_ or holdAnswer_, makes an action from a record,
 * performs it with feedback(), then reads the lists and its own hide counter. Two plain tests need
 * no fixture: one turns link texts into URLs, the other looks up symbol names.
 */
#include "Models/ClipRecord.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Detail/ClipRecordDetailAction.h"
#include "Views/Detail/ClipRecordDetailURLResolver.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ClipRecordDetailWorkspace::RevealResult;

class DetailActions : public ::testing::Test {
protected:
    // The language is saved first and then set to English, because the tests compare titles and
    // warnings with English literals.
    void SetUp() override {
        language_ = L10n::shared().language();
        L10n::shared().setLanguage(QStringLiteral("en"));
        ClipRecordDetailWorkspace::setRevealHandler(
            [this](const QList<QUrl>& urls, QObject*, ClipRecordDetailWorkspace::RevealDone answer) {
                // The request is recorded before it is answered, so a test can count requests
                // whether or not an answer has come.
                revealed_ << urls;
                if (holdAnswer_) {
                    heldAnswer_ = std::move(answer);
                } else {
                    // Answered inside the call: when perform() returns, the hide callback and the
                    // warnings can be checked at once, with no event loop.
                    answer(revealResult_);
                }
            });
        ClipRecordDetailWorkspace::setOpenHandler([this](const QUrl& url) {
            opened_ << url;
            return openSucceeds_;
        });
        // Names are keyed by URL scheme. A scheme with no entry gives an empty string, and the
        // tests then expect a general title such as "Open in Browser".
        ClipRecordDetailWorkspace::setAppNameHandler([this](const QUrl& url) { return appNames_.value(url.scheme()); });
    }
    void TearDown() override {
        // The handlers capture this fixture and are set on something that outlives it, so they
        // must be replaced before the fixture is destroyed.
        ClipRecordDetailWorkspace::setRevealHandler({});
        ClipRecordDetailWorkspace::setOpenHandler({});
        ClipRecordDetailWorkspace::setAppNameHandler({});
        L10n::shared().setLanguage(language_);
    }

    static ClipRecord clip(ClipRecordType type) {
        ClipRecord record;
        record.id = QUuid::createUuid();
        record.type = type;
        return record;
    }
    // Creates an empty file in the fixture's temporary folder and returns its path. The file
    // really exists, which matters because a reveal leaves out missing files.
    QString touch(const QString& name) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QString language_;
    QTemporaryDir dir_;
    QList<QList<QUrl>> revealed_;
    QList<QUrl> opened_;
    QHash<QString, QString> appNames_;
    RevealResult revealResult_ = RevealResult::shown;
    bool holdAnswer_ = false;
    ClipRecordDetailWorkspace::RevealDone heldAnswer_;
    bool openSucceeds_ = true;
    QStringList warnings_;
    // Lives as long as the fixture, so answers that report through feedback() still find their
    // context during a test.
    QObject context_;
    // Where the actions report: the warnings they give, in order.
    ClipRecordDetailAction::Feedback feedback() {
        return {&context_, [this](const QString& warning) { warnings_ << warning; }};
    }
};

}  // namespace

TEST(DetailURLResolver, ResolvesLinkTexts) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("  example.com/a?b=1 \n"), QStringLiteral("https://example.com/a?b=1")},
        {QStringLiteral("https://example.com"), QStringLiteral("https://example.com")},
        {QStringLiteral("mailto:someone@example.com"), QStringLiteral("mailto:someone@example.com")},
        {QStringLiteral("ftp://files.example.com/x"), QStringLiteral("ftp://files.example.com/x")},
        {QStringLiteral("file:///etc/hosts"), QStringLiteral("file:///etc/hosts")},
        {QStringLiteral(" \t\n"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto url = ClipRecordDetailURLResolver::webURL(c.text);
        // Must be an ASSERT: past this line a found URL implies an expected one, so reading
        // *c.expected below is valid.
        ASSERT_EQ(url.has_value(), c.expected.has_value()) << c.text.value_or("<none>").toStdString();
        if (url) {
            EXPECT_EQ(url->toString(), *c.expected);
        }
    }
}

TEST_F(DetailActions, KindsWithoutAction) {
    EXPECT_FALSE(ClipRecordDetailAction::make(clip(ClipRecordType::text)));
    EXPECT_FALSE(ClipRecordDetailAction::make(clip(ClipRecordType::richText)));
    EXPECT_FALSE(ClipRecordDetailAction::make(clip(ClipRecordType::color)));
    // The files and video records carry no file list here; with one, both kinds do get an action,
    // as the tests below show.
    EXPECT_FALSE(ClipRecordDetailAction::make(clip(ClipRecordType::files)));
    EXPECT_FALSE(ClipRecordDetailAction::make(clip(ClipRecordType::video)));
    ClipRecord blankLink = clip(ClipRecordType::link);
    blankLink.text = QStringLiteral("  ");
    EXPECT_FALSE(ClipRecordDetailAction::make(blankLink));
}

TEST_F(DetailActions, OpenActionsNameTheDefaultApplication) {
    ClipRecord link = clip(ClipRecordType::link);
    link.text = QStringLiteral(" example.com ");
    auto action = ClipRecordDetailAction::make(link);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, QStringLiteral("Open in Browser"));
    appNames_.insert(QStringLiteral("https"), QStringLiteral("Firefox ESR"));
    // The action is made again because the first one was built before the name was known.
    action = ClipRecordDetailAction::make(link);
    EXPECT_EQ(action->title, QStringLiteral("Open in Firefox ESR"));
    action->perform(feedback());
    EXPECT_EQ(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});
    EXPECT_TRUE(warnings_.isEmpty());

    ClipRecord video = clip(ClipRecordType::video);
    video.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), touch("v.mp4"), 1, {}, false)};
    action = ClipRecordDetailAction::make(video);
    ASSERT_TRUE(action);
    // appNames_ holds a name for https alone, so the video falls back to its general title.
    EXPECT_EQ(action->title, QStringLiteral("Open in Player"));
}

TEST_F(DetailActions, AnOpenThatNoApplicationTakesSaysSo) {
    ClipRecord link = clip(ClipRecordType::link);
    link.text = QStringLiteral("https://example.com");
    openSucceeds_ = false;
    auto action = ClipRecordDetailAction::make(link);
    ASSERT_TRUE(action);
    action->perform(feedback());
    EXPECT_EQ(warnings_, QStringList{QStringLiteral("No application on this desktop opens it.")});
}

TEST_F(DetailActions, RevealHidesThePanelOnlyWhenTheFileManagerTookItElseSaysWhy) {
    struct Case {
        const char* name;
        RevealResult answer;
        bool hides;
        const char* warning;
    } cases[] = {
        {"shown", RevealResult::shown, true, nullptr},
        {"no file manager", RevealResult::failed, false, "No file manager is set up on this desktop to show the file."},
        {"no answer in time", RevealResult::noAnswer, false,
         "The file manager did not answer. It may still show the file."},
    };
    ClipRecord files = clip(ClipRecordType::files);
    const QString kept = touch(QStringLiteral("kept.txt"));
    // The missing file comes first on purpose: the request must skip it and still hold the one
    // after it.
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), dir_.filePath("gone.txt"), 1, {}, false),
                                    FileRecord(QUuid::createUuid(), kept, 1, {}, false)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revealed_.clear();
        warnings_.clear();
        revealResult_ = c.answer;
        int hides = 0;
        // A new action and a new counter for each case, so an answer from one case cannot count in
        // the next.
        auto action = ClipRecordDetailAction::make(files, [&] { ++hides; });
        ASSERT_TRUE(action);
        EXPECT_EQ(action->title, QStringLiteral("Show in File Manager"));
        action->perform(feedback());
        ASSERT_EQ(revealed_.size(), 1);  // only the existing file is shown
        EXPECT_EQ(revealed_.first(), QList<QUrl>{QUrl::fromLocalFile(kept)});
        EXPECT_EQ(hides, c.hides ? 1 : 0);
        EXPECT_EQ(warnings_, c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{});
    }

    QFile::remove(kept);  // nothing left to show: no request at all
    revealed_.clear();
    warnings_.clear();
    revealResult_ = RevealResult::shown;
    int hides = 0;
    // An action is still made although both files are gone. That nothing is left shows when it is
    // performed: a warning, no request and no hiding.
    auto action = ClipRecordDetailAction::make(files, [&] { ++hides; });
    action->perform(feedback());
    EXPECT_TRUE(revealed_.isEmpty());
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(warnings_, QStringList{QStringLiteral("The file is no longer there: it was moved or deleted.")});
}

TEST_F(DetailActions, ARevealWaitingForItsAnswerIsAskedOnceAndAnsweredOnce) {
    ClipRecord files = clip(ClipRecordType::files);
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), touch(QStringLiteral("a.txt")), 1, {}, false)};
    int hides = 0;
    auto action = ClipRecordDetailAction::make(files, [&] { ++hides; });
    // From here on the handler keeps the callback instead of calling it, so the request stays open
    // until the test answers.
    holdAnswer_ = true;
    action->perform(feedback());
    action->perform(feedback());  // pressed again while the file manager has not answered
    EXPECT_EQ(revealed_.size(), 1);
    EXPECT_EQ(hides, 0);
    ASSERT_TRUE(heldAnswer_);
    // A copy of the first request's callback. The member will later be overwritten by the second
    // request.
    const auto answer = heldAnswer_;
    answer(RevealResult::noAnswer);
    answer(RevealResult::shown);  // a second answer to the same request counts for nothing
    EXPECT_EQ(hides, 0);
    // The single warning comes from noAnswer. The later shown neither hides the panel nor adds a
    // warning.
    EXPECT_EQ(warnings_.size(), 1);

    // Answered, it can be asked again; an answer after its popover went is dropped.
    auto* context = new QObject;
    action->perform({context, [this](const QString& warning) { warnings_ << warning; }});
    // Growing from 1 to 2 shows that the first answer ended the wait; the earlier double press had
    // left it at 1.
    EXPECT_EQ(revealed_.size(), 2);
    // The context must go before the answer comes. The held callback is then called with shown,
    // which would otherwise hide the panel, and the counter stays 0.
    delete context;
    heldAnswer_(RevealResult::shown);
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(warnings_.size(), 1);
}

TEST_F(DetailActions, ImageRevealOnlyForFilesOfTheirOwn) {
    ClipRecord image = clip(ClipRecordType::image);
    image.imageFilePath = touch(QStringLiteral("own.png"));
    int hides = 0;
    auto action = ClipRecordDetailAction::make(image, [&] { ++hides; });
    ASSERT_TRUE(action);
    action->perform(feedback());
    EXPECT_EQ(hides, 1);
    // Without a file path of its own there is nothing to reveal, so make() gives no action.
    image.imageFilePath = std::nullopt;
    EXPECT_FALSE(ClipRecordDetailAction::make(image));
}

TEST(DetailSymbols, EveryNamedSymbolHasADrawing) {
    for (const char* name : {"film", "doc.on.doc", "link", "exclamationmark.triangle", "play.circle.fill",
                             "chevron.down", "plus", "circle", "play.fill", "pause.fill",
                             "clock.arrow.trianglehead.counterclockwise.rotate.90"}) {
        // EXPECT lets the loop go on after a miss, so one run names each symbol that is lacking.
        EXPECT_TRUE(SymbolImages::contains(QString::fromLatin1(name))) << name;
    }
}
