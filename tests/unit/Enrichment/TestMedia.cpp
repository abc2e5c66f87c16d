/*
 * Builds test clips and pictures on first request and hands back their paths. Each file maker
 * forms a fixed name in one shared temporary folder and runs ffmpeg only when that file is
 * missing, so the file itself serves as the cache. Makers that need a source call another maker
 * while building their arguments, which puts the source in place first. A failed run ends the
 * process, so a caller need not check the path.
 */
#include "TestMedia.h"

#include "support/ExternalCommand.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace enrichtest {

QByteArray TestMedia::png(int size, QColor color) {
    return pelutest::encodedImage({size, size}, color, "png", QImage::Format_ARGB32);
}

QString TestMedia::folder() {
    // Created on the first call and kept until the process exits, when the folder is removed with
    // its files.
    static QTemporaryDir dir;
    return dir.path();
}

void TestMedia::ffmpeg(const QStringList& arguments) {
    const pelutest::CommandResult result = pelutest::runCommand(
        QStringLiteral("ffmpeg"), QStringList{"-y", "-v", "error", "-nostdin"} + arguments, std::chrono::seconds(60));
    if (!result.succeeded) {
        qFatal("ffmpeg failed: %s", result.errors.constData());
    }
}

QString TestMedia::video(int width, int height, double seconds) {
    // Size and length form the cache key: 320, 240 and 0.5 give v320x240_0.5.mp4, shared by all
    // calls with those values.
    const QString path = QDir(folder()).filePath(QStringLiteral("v%1x%2_%3.mp4").arg(width).arg(height).arg(seconds));
    if (!QFileInfo::exists(path)) {
        ffmpeg({"-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds),
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    }
    return path;
}

QString TestMedia::rotatedVideo() {
    const QString path = QDir(folder()).filePath(QStringLiteral("rotated.mp4"));
    if (!QFileInfo::exists(path)) {
        // Streams are copied, so the stored frames stay 320x240 and only the metadata carries the
        // turn.
        ffmpeg({"-i", video(320, 240, 1), "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
    }
    return path;
}

QString TestMedia::attachedPng() {
    const QString path = QDir(folder()).filePath(QStringLiteral("cover.png"));
    if (!QFileInfo::exists(path)) {
        ffmpeg({"-f", "lavfi", "-i", "color=red:size=64x64", "-frames:v", "1", path});
    }
    return path;
}

QString TestMedia::videoWithCoverFirst() {
    const QString path = QDir(folder()).filePath(QStringLiteral("covered.mp4"));
    if (!QFileInfo::exists(path)) {
        // Mapping input 1 first makes the picture output stream 0 and the clip stream 1, which the
        // per-stream codec options rely on.
        ffmpeg({"-i", video(320, 240, 1), "-i", attachedPng(), "-map", "1", "-map", "0", "-c:v:1", "copy", "-c:v:0",
                "png", "-disposition:v:0", "attached_pic", path});
    }
    return path;
}

QString TestMedia::matroskaWithAttachments() {
    const QString path = QDir(folder()).filePath(QStringLiteral("attached.mkv"));
    if (!QFileInfo::exists(path)) {
        // The font is attached before the picture, so a reader has to pass over it.
        const QString font = QDir(folder()).filePath(QStringLiteral("source-font.ttf"));
        QFile fontFile(font);
        fontFile.open(QIODevice::WriteOnly);
        static const char fontBytes[] = "\x00\x01\x00\x00 not really a font";
        // The bytes begin with a zero, so the length comes from sizeof, less the closing null.
        fontFile.write(fontBytes, sizeof fontBytes - 1);
        fontFile.close();
        ffmpeg({"-i", video(320, 240, 1), "-attach", font, "-metadata:s:t:0", "mimetype=font/ttf",
                "-metadata:s:t:0", "filename=../font.ttf", "-attach", attachedPng(), "-metadata:s:t:1",
                "mimetype=image/png", "-metadata:s:t:1", "filename=../escape.png", "-c", "copy", path});
    }
    return path;
}

}  // namespace enrichtest
