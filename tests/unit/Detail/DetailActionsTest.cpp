#include "Models/ClipRecord.h"
#include "Utils/L10n.h"
#include "Utils/SymbolImages.h"
#include "Views/Cards/ClipRecordDetailAction.h"
#include "Views/Cards/ClipRecordDetailURLResolver.h"
#include "Views/Cards/ClipRecordDetailWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DetailActions : public ::testing::Test {
protected:
    void SetUp() override {
        language_ = L10n::shared().language();
        L10n::shared().setLanguage(QStringLiteral("en"));
        ClipRecordDetailWorkspace::setRevealHandler([this](const QList<QUrl>& urls) {
            revealed_ << urls;
            return revealSucceeds_;
        });
        ClipRecordDetailWorkspace::setOpenHandler([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
        ClipRecordDetailWorkspace::setAppNameHandler([this](const QUrl& url) { return appNames_.value(url.scheme()); });
    }
    void TearDown() override {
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
    bool revealSucceeds_ = true;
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
    action = ClipRecordDetailAction::make(link);
    EXPECT_EQ(action->title, QStringLiteral("Open in Firefox ESR"));
    action->perform();
    EXPECT_EQ(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});

    ClipRecord video = clip(ClipRecordType::video);
    video.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), touch("v.mp4"), 1, {}, false)};
    action = ClipRecordDetailAction::make(video);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, QStringLiteral("Open in Player"));
}

TEST_F(DetailActions, RevealHidesThePanelOnlyWhenTheFileManagerWasAsked) {
    int hides = 0;
    ClipRecord files = clip(ClipRecordType::files);
    const QString kept = touch(QStringLiteral("kept.txt"));
    files.files = QList<FileRecord>{FileRecord(QUuid::createUuid(), dir_.filePath("gone.txt"), 1, {}, false),
                                    FileRecord(QUuid::createUuid(), kept, 1, {}, false)};
    auto action = ClipRecordDetailAction::make(files, [&] { ++hides; });
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, QStringLiteral("Show in File Manager"));

    action->perform();  // only the existing file is shown
    ASSERT_EQ(revealed_.size(), 1);
    EXPECT_EQ(revealed_.first(), QList<QUrl>{QUrl::fromLocalFile(kept)});
    EXPECT_EQ(hides, 1);

    revealSucceeds_ = false;  // the file manager could not be reached
    action->perform();
    EXPECT_EQ(revealed_.size(), 2);
    EXPECT_EQ(hides, 1);

    QFile::remove(kept);  // nothing left to show: no request at all
    revealSucceeds_ = true;
    action->perform();
    EXPECT_EQ(revealed_.size(), 2);
    EXPECT_EQ(hides, 1);
}

TEST_F(DetailActions, ImageRevealOnlyForFilesOfTheirOwn) {
    ClipRecord image = clip(ClipRecordType::image);
    image.imageFilePath = touch(QStringLiteral("own.png"));
    int hides = 0;
    auto action = ClipRecordDetailAction::make(image, [&] { ++hides; });
    ASSERT_TRUE(action);
    action->perform();
    EXPECT_EQ(hides, 1);
    image.imageFilePath = std::nullopt;
    EXPECT_FALSE(ClipRecordDetailAction::make(image));
}

TEST(DetailSymbols, EveryNamedSymbolHasADrawing) {
    for (const char* name : {"film", "doc.on.doc", "link", "exclamationmark.triangle", "play.circle.fill",
                             "chevron.down", "plus", "circle", "play.fill", "pause.fill",
                             "clock.arrow.trianglehead.counterclockwise.rotate.90"}) {
        EXPECT_TRUE(SymbolImages::contains(QString::fromLatin1(name))) << name;
    }
}
