// Video covers and metadata from generated media, the ffmpeg runner and its
// probe text, and what counts as a video.
#include "TestMedia.h"

#include "Services/Enrichment/DefaultLinkMediaEnrichment.h"
#include "Utils/Video/FFmpegToolRunner.h"
#include "Utils/Video/MediaFile.h"
#include "Utils/Video/VideoFileMetadataReader.h"
#include "Utils/Video/VideoThumbnailGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QImage>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using enrichtest::TestMedia;

namespace {

// Missing bytes give an invalid size and undecodable bytes give 0x0, so either one simply fails
// the comparison with an expected cover size.
QSize imageSize(const std::optional<QByteArray>& bytes) {
    return bytes ? QImage::fromData(*bytes).size() : QSize();
}

// A failed ASSERT leaves only this helper, not the calling test. The file is flushed and closed
// when the QFile goes out of scope, so callers can read or run it at once.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Restores the runner's tool and time bound after a test that changes them.
struct ToolOverride {
    // A destructor also runs when an ASSERT returns early from the test. The overrides are static
    // state of the runner and would otherwise reach later tests.
    ~ToolOverride() {
        FFmpegToolRunner::setToolPathOverride(std::nullopt);
        FFmpegToolRunner::setRunTimeoutOverride(std::nullopt);
    }
};

TEST(VideoCover, CoverSizesFollowTheCropAndFit) {
    struct Case {
        QString path;
        QSize cover;
        const char* dimensions;
    };
    // The cover sizes match fitting the upright frame into 456x256 and then cutting it to 16:9.
    // 640x480 scales to 341x256 and keeps 192 rows; the turned clip counts as 240x320, scales to
    // 192x256 and keeps 108 rows. The dimensions text reports the upright size before any scaling.
    const Case cases[] = {
        {TestMedia::video(1280, 720, 1), {455, 256}, "1280x720"},
        {TestMedia::video(640, 480, 1), {341, 192}, "640x480"},
        {TestMedia::video(1080, 1920, 1), {144, 82}, "1080x1920"},
        {TestMedia::rotatedVideo(), {192, 108}, "240x320"},
    };
    for (const Case& c : cases) {
        const auto result = VideoThumbnailGenerator::makeThumbnail(c.path);
        ASSERT_TRUE(result.data) << c.path.toStdString();
        EXPECT_TRUE(result.data->startsWith("\xFF\xD8\xFF")) << "JPEG expected";
        EXPECT_EQ(imageSize(result.data), c.cover) << c.path.toStdString();
        EXPECT_EQ(result.metadata.dimensions, QString::fromLatin1(c.dimensions));
    }
}

TEST(VideoCover, RotatedRecordingComesOutUpright) {
    // testsrc2 draws a wide pattern; upright after a quarter turn the frame is
    // taller than wide before the crop, so the cover is cut from its middle.
    const auto result = VideoThumbnailGenerator::makeThumbnail(TestMedia::rotatedVideo());
    ASSERT_TRUE(result.data);
    EXPECT_EQ(result.metadata.dimensions, QStringLiteral("240x320"));
}

TEST(VideoCover, HalfSecondClipGetsCoverAndMetadata) {
    const auto result = DefaultLinkMediaEnrichment().makeThumbnail(TestMedia::video(320, 240, 0.5));
    ASSERT_TRUE(result.data);
    // A small frame is not enlarged to fill the box: 320x240 keeps its width and loses 60 rows to
    // reach 16:9.
    EXPECT_EQ(imageSize(result.data), QSize(320, 180));
    const VideoFileMetadata& m = result.metadata;
    ASSERT_TRUE(m.duration);
    // At 25 fps a frame lasts 0.04 s and half a second is 12.5 frames, so the real length can be
    // off by part of a frame.
    EXPECT_NEAR(*m.duration, 0.5, 0.05);
    EXPECT_EQ(m.format, QStringLiteral("MP4"));
    EXPECT_EQ(m.dimensions, QStringLiteral("320x240"));
    EXPECT_EQ(m.frameRate, QStringLiteral("25 fps"));
    EXPECT_EQ(m.codec, QStringLiteral("H.264"));
    EXPECT_TRUE(m.isPlayable);
    // Metadata read from a real file must survive the stored text exactly, including its measured
    // duration.
    const auto decoded = VideoFileMetadata::fromEncoded(m.encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, m);
}

TEST(VideoCover, EmbeddedCoverWinsAndTheProbeSkipsAttachedPictures) {
    const QString path = TestMedia::videoWithCoverFirst();
    const auto file = MediaFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->displaySize(), QSize(320, 240));  // not the 64x64 cover
    const auto result = VideoThumbnailGenerator::makeThumbnail(path);
    ASSERT_TRUE(result.data);
    const QImage cover = QImage::fromData(*result.data);
    // The red picture is 64x64, so the 16:9 cut leaves 64x36, again without enlarging.
    EXPECT_EQ(cover.size(), QSize(64, 36));
    const QColor centre = cover.pixelColor(32, 18);
    // Limits are used instead of pure red because the cover is encoded as JPEG, which shifts
    // colours slightly.
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    // Cover and metadata come from different streams: the picture supplies the image, the H.264
    // stream the facts.
    EXPECT_EQ(result.metadata.dimensions, QStringLiteral("320x240"));
    EXPECT_EQ(result.metadata.codec, QStringLiteral("H.264"));
}

TEST(VideoCover, UnreadableFileGivesNoCoverButItsFormat) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.mp4"));
    // One repeated byte holds no media structure, so the MP4 expected below can come only from the
    // file name.
    writeFile(path, QByteArray(4096, '\x17'));
    const auto result = VideoThumbnailGenerator::makeThumbnail(path);
    EXPECT_FALSE(result.data);
    EXPECT_EQ(result.metadata.format, QStringLiteral("MP4"));
    EXPECT_FALSE(result.metadata.duration);
    EXPECT_FALSE(result.metadata.isPlayable);
}

TEST(VideoCover, DesktopThumbnailCacheIsTheLastSource) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opaque.webm"));
    writeFile(path, QByteArray(2048, '\x42'));
    const QString cacheRoot = qEnvironmentVariable("XDG_CACHE_HOME");
    // With an empty value the folder below would become /thumbnails/large at the root of the file
    // system, so the test stops here first.
    ASSERT_FALSE(cacheRoot.isEmpty());
    QDir().mkpath(cacheRoot + QStringLiteral("/thumbnails/large"));
    // The desktop thumbnail standard names an entry after the MD5 of the file's URI in lower-case
    // hex. The URI must be absolute and encoded just as the reader encodes it, or the lookup
    // misses.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    QImage picture(256, 144, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The entry records the modification time of its source in whole seconds, and a differing
    // value marks it as stale. The source file must therefore be written before this point and
    // left alone afterwards.
    picture.setText(QStringLiteral("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    ASSERT_TRUE(picture.save(cacheRoot + QStringLiteral("/thumbnails/large/") + name + QStringLiteral(".png")));

    const auto result = VideoThumbnailGenerator::makeThumbnail(path);
    ASSERT_TRUE(result.data);
    // 256x144 is already 16:9 and fits the box, so the picture keeps its size.
    EXPECT_EQ(imageSize(result.data), QSize(256, 144));
    EXPECT_EQ(result.metadata.format, QStringLiteral("WEBM"));
}

TEST(VideoFiles, WhatCountsAsAVideo) {
    // None of these files is created here, so the decision rests on the name. Letter case does not
    // matter, and playlist extensions are refused.
    const std::pair<const char*, bool> cases[] = {
        {"/tmp/a.mp4", true},   {"/tmp/a.MOV", true},  {"/tmp/CLIP.MKV", true}, {"/tmp/a.webm", true},
        {"/tmp/a.ts", true},    {"/tmp/a.avi", true},  {"/tmp/a.m3u8", false},  {"/tmp/a.m3u", false},
        {"/tmp/a.txt", false},  {"/tmp/noext", false}, {"/tmp/a.aivu", false},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(VideoThumbnailGenerator::canGenerateThumbnail(QString::fromLatin1(path)), expected) << path;
    }
}

TEST(VideoFiles, ListsOfOtherFilesAreNeverOpened) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("segment.ts"));
    // The segment holds a real clip, so a reader that followed a list would obtain a frame and a
    // duration, and the checks below would fail.
    QFile::copy(TestMedia::video(320, 240, 1), secret);
    const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\n" + secret.toUtf8()
                              + "\n#EXT-X-ENDLIST\n";
    const QByteArray concatList = "ffconcat version 1.0\nfile 'segment.ts'\nfile 'segment.ts'\n";
    // A playlist by name, and lists that hide behind a video extension.
    const std::pair<QString, QByteArray> lists[] = {
        {QStringLiteral("list.m3u8"), playlist},
        {QStringLiteral("list.mp4"), playlist},
        {QStringLiteral("concat.mp4"), concatList},
    };
    for (const auto& [name, content] : lists) {
        const QString path = dir.filePath(name);
        writeFile(path, content);
        // Each way in is checked separately, because callers can reach the opener or the tool
        // runner without passing through the thumbnail generator.
        EXPECT_FALSE(MediaFile::isSafeInput(path)) << name.toStdString();
        EXPECT_FALSE(MediaFile::open(path)) << name.toStdString();
        EXPECT_FALSE(FFmpegToolRunner::makeFrameThumbnailData(path, QSizeF(456, 256))) << name.toStdString();
        const auto result = VideoThumbnailGenerator::makeThumbnail(path);
        EXPECT_FALSE(result.data) << name.toStdString();
        EXPECT_FALSE(result.metadata.dimensions) << name.toStdString();
        EXPECT_FALSE(result.metadata.duration) << name.toStdString();
    }
}

TEST(VideoFiles, FrameCandidateTimes) {
    // The times tried are 0, 0.1, 1 and 5 seconds, as far as the clip reaches: 0.8 seconds rules
    // out the last two. With an unknown length only the first two are tried.
    EXPECT_EQ(VideoThumbnailGenerator::frameCandidateTimes(100.0), (QList<double>{0, 0.1, 1, 5}));
    EXPECT_EQ(VideoThumbnailGenerator::frameCandidateTimes(0.8), (QList<double>{0, 0.1}));
    EXPECT_EQ(VideoThumbnailGenerator::frameCandidateTimes(std::nullopt), (QList<double>{0, 0.1}));
}

TEST(VideoMetadataReading, CodecNamesAndFrameRates) {
    // Packs four characters with the first in the lowest byte, the order FFmpeg uses for codec
    // tags: "avc1" becomes 0x31637661. The uchar casts keep a negative char from spreading its
    // sign into the higher bytes.
    auto tag = [](const char* code) {
        return quint32(uchar(code[0])) | quint32(uchar(code[1])) << 8 | quint32(uchar(code[2])) << 16
             | quint32(uchar(code[3])) << 24;
    };
    EXPECT_EQ(VideoFileMetadataReader::codecName(tag("avc1")), QStringLiteral("H.264"));
    EXPECT_EQ(VideoFileMetadataReader::codecName(tag("hvc1")), QStringLiteral("HEVC"));
    // A tag without a friendly name comes back as its own four characters, while a zero tag gives
    // nothing.
    EXPECT_EQ(VideoFileMetadataReader::codecName(tag("hev1")), QStringLiteral("hev1"));
    EXPECT_EQ(VideoFileMetadataReader::codecName(tag("apcn")), QStringLiteral("ProRes 422"));
    EXPECT_FALSE(VideoFileMetadataReader::codecName(0));
    EXPECT_EQ(VideoFileMetadataReader::frameRateText(30), QStringLiteral("30 fps"));
    EXPECT_EQ(VideoFileMetadataReader::frameRateText(23.976), QStringLiteral("23.98 fps"));
    // Rates are rounded to two decimals and a whole rate shows none: 30000/1001 is 29.97003 and
    // gives 29.97, 30 stays 30. Zero and absurdly large rates give no text.
    EXPECT_EQ(VideoFileMetadataReader::frameRateText(30000.0 / 1001), QStringLiteral("29.97 fps"));
    EXPECT_FALSE(VideoFileMetadataReader::frameRateText(1e30));
    EXPECT_FALSE(VideoFileMetadataReader::frameRateText(0));
}

TEST(FFmpegProbeText, ReadsTheFirstRealVideoStream) {
    // The first video line is a cover marked "attached pic", so its 600x600 must not be reported.
    const QByteArray output =
        "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'x.mp4':\n"
        "  Duration: 00:01:23.45, start: 0.000000, bitrate: 5000 kb/s\n"
        "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p, 600x600, 90k tbr (attached pic)\n"
        "  Stream #0:1: Video: h264 (High) (avc1), yuv420p, 1920x1080, 5000 kb/s, 29.97 fps, 29.97 tbr\n";
    const auto m = FFmpegToolRunner::metadataFromFFmpegOutput(output);
    ASSERT_TRUE(m);
    // 00:01:23.45 is 60 + 23.45 seconds.
    EXPECT_DOUBLE_EQ(*m->duration, 83.45);
    EXPECT_EQ(m->dimensions, QStringLiteral("1920x1080"));
    EXPECT_EQ(m->frameRate, QStringLiteral("29.97 fps"));
    EXPECT_EQ(m->codec, QStringLiteral("H.264"));
    // The parsed text fills neither the format nor the playable flag, although the input line
    // lists container names.
    EXPECT_FALSE(m->format);
    EXPECT_FALSE(m->isPlayable);
}

TEST(FFmpegProbeText, Table) {
    struct Case {
        QByteArray text;
        bool present;
        std::optional<QString> codec;
        std::optional<QString> rate;
        std::optional<double> duration;
    };
    // A single usable line is enough for a result: a stream without a duration, or a duration
    // without a stream. The unlisted codec ffv1 passes through as written, and N/A leaves the
    // duration unset. The last row joins an impossible rate with a byte that is not valid UTF-8,
    // and the whole text is refused although its duration line is readable.
    const Case cases[] = {
        {"  Stream #0:0: Video: hevc (Main 10), yuv420p10le, 3840x2160, 25 fps\n", true, "HEVC", "25 fps",
         std::nullopt},
        {"  Stream #0:0: Video: vp9, yuv420p, 640x360, 30 fps\n  Duration: N/A\n", true, "VP9", "30 fps", std::nullopt},
        {"  Stream #0:0: Video: ffv1, bgr0, 64x64, 23.976 fps\n", true, "ffv1", "23.98 fps", std::nullopt},
        {"  Duration: 00:00:10.00, start: 0\n", true, std::nullopt, std::nullopt, 10.0},
        {"nothing useful here\n", false, std::nullopt, std::nullopt, std::nullopt},
        {"  Duration: 00:00:10.00\n  Stream #0:0: Video: h264, 10x10, 1e99 fps\xff\n", false, std::nullopt,
         std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = FFmpegToolRunner::metadataFromFFmpegOutput(c.text);
        ASSERT_EQ(m.has_value(), c.present) << c.text.toStdString();
        if (m) {
            EXPECT_EQ(m->codec, c.codec) << c.text.toStdString();
            EXPECT_EQ(m->frameRate, c.rate) << c.text.toStdString();
            EXPECT_EQ(m->duration, c.duration) << c.text.toStdString();
        }
    }
}

TEST(FFmpegRunner, AttachmentsAreReadInProcessAndNeverWrittenUnderTheirNames) {
    const QString path = TestMedia::matroskaWithAttachments();
    QTemporaryDir cwd;
    const QString previous = QDir::currentPath();
    // An attachment written under its own relative name would land beside or above the current
    // directory, so that is moved to an empty folder. It is put back before the first ASSERT,
    // which could leave the test early.
    QDir::setCurrent(cwd.path());
    const auto bytes = FFmpegToolRunner::makeFrameThumbnailData(path, QSizeF(456, 256));
    QDir::setCurrent(previous);
    ASSERT_TRUE(bytes);
    QFile png(TestMedia::attachedPng());
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(*bytes, png.readAll());  // the picture, not the font before it
    // The attachment names start with "../", so the parents of both folders are searched as well
    // as the folders themselves.
    for (const QString& folder : {cwd.path(), QFileInfo(cwd.path()).absolutePath(), TestMedia::folder(),
                                  QFileInfo(TestMedia::folder()).absolutePath(), QDir::tempPath()}) {
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/escape.png"))) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/font.ttf"))) << folder.toStdString();
    }
}

TEST(FFmpegRunner, FrameFromTheToolFitsTheBox) {
    const auto bytes = FFmpegToolRunner::makeFrameThumbnailData(TestMedia::video(640, 480, 0.5), QSizeF(456, 256));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("\x89PNG"));
    // The runner only scales: 640x480 shrinks by 256/480 to 341x256 and keeps its full height. The
    // 16:9 cut and the JPEG form show up in the generator's results instead.
    EXPECT_EQ(imageSize(bytes), QSize(341, 256));
}

TEST(FFmpegRunner, HungToolIsKilledAtItsBound) {
    ToolOverride restore;
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("ffmpeg"));
    // The tool would run for a minute, far longer than any stall: the run
    // ends by its bound first, and the tool (the script's own process, so
    // nothing stays behind) is killed.
    writeFile(script, "#!/bin/sh\nexec sleep 60\n");
    // The shell has to open the script to run it, so the owner needs read permission as well as
    // execute.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FFmpegToolRunner::setToolPathOverride(script);
    FFmpegToolRunner::setRunTimeoutOverride(300);
    const auto output = FFmpegToolRunner::run(script, {});
    EXPECT_TRUE(output.timedOut);
    // The clip itself is readable, so the missing metadata comes from the tool. This call is given
    // no tool path and picks up the override and its bound.
    EXPECT_FALSE(FFmpegToolRunner::videoMetadata(TestMedia::video(320, 240, 1)));
}

TEST(FFmpegRunner, ProbeRunsOnlyWhenTheLibrariesLeaveGaps) {
    ToolOverride restore;
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString script = dir.filePath(QStringLiteral("ffmpeg"));
    // The script leaves a marker file when it runs, so a missing marker proves that the probe was
    // not started.
    writeFile(script, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\nexit 1\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FFmpegToolRunner::setToolPathOverride(script);
    // The clip is made by TestMedia's own ffmpeg command, which does not go through the override.
    const auto full = VideoFileMetadataReader::load(TestMedia::video(320, 240, 1));
    EXPECT_TRUE(full.duration && full.dimensions && full.frameRate && full.codec);
    EXPECT_FALSE(QFileInfo::exists(marker));

    // An empty path differs from nullopt: it stands for a machine without the tool, while nullopt
    // removes the override.
    FFmpegToolRunner::setToolPathOverride(QString());  // no tool at all
    const QString junk = dir.filePath(QStringLiteral("junk.mov"));
    writeFile(junk, "not a movie");
    const auto empty = VideoFileMetadataReader::load(junk);
    EXPECT_EQ(empty.format, QStringLiteral("MOV"));
    EXPECT_FALSE(empty.duration);
    EXPECT_FALSE(FFmpegToolRunner::makeFrameThumbnailData(junk, QSizeF(456, 256)));
}

TEST(FFmpegRunner, RunsFromPlainJobThreads) {
    std::optional<VideoFileMetadata> probed;
    std::optional<QByteArray> frame;
    // A plain std::thread runs no Qt event loop, so the runner must be able to wait for its
    // process without one.
    std::thread job([&] {
        probed = FFmpegToolRunner::videoMetadata(TestMedia::video(320, 240, 1));
        frame = FFmpegToolRunner::makeFrameThumbnailData(TestMedia::video(320, 240, 1), QSizeF(456, 256));
    });
    // The thread writes to locals captured by reference, so it is joined before they are read and
    // before an ASSERT could end the function.
    job.join();
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->dimensions, QStringLiteral("320x240"));
    EXPECT_TRUE(frame);
}

TEST(FFmpegRunner, ArtworkSignatures) {
    EXPECT_TRUE(FFmpegToolRunner::isSupportedArtworkData(QByteArray::fromHex("89504E470D0A1A0A")));
    EXPECT_TRUE(FFmpegToolRunner::isSupportedArtworkData(QByteArray::fromHex("FFD8FFE0")));
    // WebP needs twelve bytes to be recognised: RIFF, four length bytes, then WEBP. The explicit
    // lengths carry the data past its embedded zeros, and the 11-byte sample stops one letter
    // short.
    EXPECT_TRUE(FFmpegToolRunner::isSupportedArtworkData(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    EXPECT_FALSE(FFmpegToolRunner::isSupportedArtworkData(QByteArray("RIFF\0\0\0\0WEB", 11)));
    // The fake font in TestMedia starts with these same four bytes, so a font is not taken for
    // artwork.
    EXPECT_FALSE(FFmpegToolRunner::isSupportedArtworkData(QByteArray::fromHex("00010000")));
}

}  // namespace
