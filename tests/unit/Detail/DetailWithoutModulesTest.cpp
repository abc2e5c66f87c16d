// The web engine and the media libraries come from modules loaded on first
// use. A module that cannot be had leaves the popover working with what
// needs no module.
#include "Models/ClipRecord.h"
#include "Platform/Media/MediaComponents.h"
#include "Platform/Media/MediaModule.h"
#include "Platform/Modules/LazyModule.h"
#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Utils/Video/MediaFile.h"
#include "Views/Detail/ClipRecordDetailLinkContent.h"
#include "Views/Detail/ClipRecordDetailPlaceholder.h"
#include "Views/Detail/ClipRecordDetailRichTextContent.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Detail/ClipRecordDetailVideoContent.h"
#include "Views/Detail/ClipRecordDetailVideoPoster.h"
#include "unit/Shell/ShellTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks what the detail views and the media helpers fall back to when neither component module
// can be used, and how a failed load is answered and logged. The fixture swaps the process-wide
// provider of both modules for a plain QObject before each of its tests and puts the saved ones
// back afterwards. The LazyModule test stands outside the fixture, since it builds its own loader
// and touches no provider.
class WithoutModules : public ::testing::Test {
protected:
    void SetUp() override {
        // Both current providers are read before either is replaced, because TearDown needs them
        // back. The dynamic_cast crosses from the component interface to the QObject that
        // setProvider takes, and gives null if there is none.
        web_ = dynamic_cast<QObject*>(WebEngineModule::components());
        media_ = dynamic_cast<QObject*>(MediaModule::components());
        // An object that offers neither interface stands for a module that failed.
        WebEngineModule::setProvider(&nothing_);
        MediaModule::setProvider(&nothing_);
    }
    void TearDown() override {
        WebEngineModule::setProvider(web_);
        MediaModule::setProvider(media_);
    }

    QObject nothing_;
    QObject* web_ = nullptr;
    QObject* media_ = nullptr;
};

}  // namespace

TEST_F(WithoutModules, HTMLShowsAsTextALinkAsItsPlaceholderAPlayableVideoAsItsCover) {
    ClipRecord html;
    html.id = QUuid::createUuid();
    html.type = ClipRecordType::richText;
    html.text = QStringLiteral("bold words");
    html.richText = QStringLiteral("<b>bold</b> words");
    html.richTextFormat = RichTextFormat::html;
    ClipRecordDetailRichTextContent richText(html);
    EXPECT_TRUE(qobject_cast<ClipRecordDetailTextContent*>(richText.body()));

    ClipRecordDetailLinkContent link(QUrl(QStringLiteral("https://example.com/")));
    EXPECT_TRUE(qobject_cast<ClipRecordDetailPlaceholder*>(link.body()));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not really a film");
    file.close();
    VideoFileMetadata playable;
    // Marked playable, so that a missing player comes from the module and not from the metadata.
    playable.isPlayable = true;
    // 17 is the byte count of the text written to the file above.
    ClipRecordDetailVideoContent video(FileRecord(QUuid::createUuid(), path, 17, QDateTime::currentDateTimeUtc(), false),
                                       playable);
    EXPECT_FALSE(video.playerView());
    EXPECT_TRUE(video.poster());

    EXPECT_FALSE(MediaFile::open(path));
    EXPECT_FALSE(MediaFile::isSafeInput(path));
    EXPECT_TRUE(MediaFile::attachments(path).isEmpty());
}

TEST(LazyModule, AMissingModuleIsReportedOnceAndAnsweredWithNull) {
    LogCapture log;
    LazyModule module("pelu_no_such_module.so", "Test module");
    EXPECT_EQ(module.instance(), nullptr);
    // The second call must give null again without adding a second log line.
    EXPECT_EQ(module.instance(), nullptr);
    EXPECT_FALSE(module.isLoaded());
    EXPECT_EQ(log.count(QStringLiteral("Test module unavailable")), 1);
}
