/*
 * Runs ffmpeg as a child process and reads what it leaves: its text on standard error for
 * metadata, a PNG in a temporary folder for a frame. Metadata takes one probe run, whose text is
 * checked as UTF-8 and searched with regular expressions. A thumbnail comes from a picture stored
 * in a Matroska or WebM file if there is one, else from repeated runs with different decoders and
 * seek times until one gives bytes. Both need a tool path and a file that MediaFile::isSafeInput
 * accepts before a process starts. The path and timeout overrides are process-wide state behind
 * one mutex.
 */
#include "Utils/Video/FFmpegToolRunner.h"

#include "Utils/Video/MediaFile.h"
#include "Utils/Text/StrictParsing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct Overrides {
    QMutex mutex;
    // The outer optional says whether an override is set, the inner one what it is: a path, or no
    // tool at all. With the outer one unset, toolPath() searches as usual.
    std::optional<std::optional<QString>> toolPath;
    std::optional<int> timeoutMs;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

// Copies the value out under the lock, so the mutex is not held while a process runs.
int runTimeout() {
    QMutexLocker lock(&overrides().mutex);
    return overrides().timeoutMs.value_or(FFmpegToolRunner::kRunTimeoutMs);
}

// Index 0 is the whole match and index 1 the first group. A group that took no part is kept as an
// empty text, so the indexes stay aligned.
std::optional<QStringList> firstMatch(const QString& text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QStringList captures;
    for (int i = 0; i <= pattern.captureCount(); ++i) {
        captures.append(match.captured(i));
    }
    return captures;
}

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// The first stream line of a real video stream: attached pictures are covers, not video.
std::optional<QString> videoStreamLine(const QString& text) {
    // Split into lines first, so that the size, rate and codec all come from the same stream.
    static const QRegularExpression lineEnds(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    for (const QString& line : text.split(lineEnds)) {
        if ((line.contains(QLatin1String(" Video: ")) || line.contains(QLatin1String(" Video:")))
            && !line.contains(QLatin1String("(attached pic)"))) {
            return line;
        }
    }
    return std::nullopt;
}

struct StreamFacts {
    std::optional<QString> dimensions;
    std::optional<QString> frameRate;
    std::optional<QString> codec;
};

// Each fact is searched for on its own, so a line without a frame rate still gives size and codec.
// "Video: h264 (High), yuv420p, 1920x1080, 25 fps" gives "1920x1080", the rate from "25", and
// "H.264".
std::optional<StreamFacts> streamMetadata(const QString& text) {
    const auto line = videoStreamLine(text);
    if (!line) {
        return std::nullopt;
    }
    // At least two digits are needed on each side, so a hexadecimal codec tag such as 0x31637661,
    // with its single 0 before the x, is not taken for a size.
    static const QRegularExpression size(QStringLiteral("\\b(\\d{2,5})x(\\d{2,5})\\b"));
    static const QRegularExpression rate(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*fps"));
    static const QRegularExpression codec(QStringLiteral("Video:\\s*([^,\\s(]+)"));
    StreamFacts facts;
    if (const auto m = firstMatch(*line, size)) {
        facts.dimensions = m->at(1) + QLatin1Char('x') + m->at(2);
    }
    if (const auto m = firstMatch(*line, rate)) {
        facts.frameRate = FFmpegToolRunner::formattedFrameRate(m->at(1));
    }
    if (const auto m = firstMatch(*line, codec)) {
        facts.codec = FFmpegToolRunner::displayCodecName(m->at(1));
    }
    if (!facts.dimensions && !facts.frameRate && !facts.codec) {
        return std::nullopt;
    }
    return facts;
}

// Needs exactly three pieces: "00:01:30.5" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5 seconds.
std::optional<double> durationFromTimecode(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    const auto h = StrictParsing::wholeNumber(pieces[0]);
    const auto m = StrictParsing::wholeNumber(pieces[1]);
    const auto s = StrictParsing::wholeNumber(pieces[2]);
    if (!h || !m || !s) {
        return std::nullopt;
    }
    return *h * 3600 + *m * 60 + *s;
}

// With an input but no output file, ffmpeg describes the streams on standard error and ends with
// an error status. The status is therefore not looked at, and only the text decides.
std::optional<QString> videoCodecName(const QString& filePath, const QString& tool) {
    const auto output = FFmpegToolRunner::run(
        tool, {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
               FFmpegToolRunner::fileInput(filePath)});
    const auto text = StrictParsing::utf8Text(output.standardError);
    if (!text) {
        return std::nullopt;
    }
    const auto line = videoStreamLine(*text);
    static const QRegularExpression codec(QStringLiteral("Video:\\s*([^,\\s]+)"));
    const auto m = line ? firstMatch(*line, codec) : std::nullopt;
    if (!m) {
        return std::nullopt;
    }
    return m->at(1).toLower();
}

std::optional<QByteArray> extractFrame(const QString& filePath, const QString& tool,
                                       const std::optional<QString>& decoder, const QString& seek,
                                       const QSizeF& box) {
    // The folder is deleted with everything in it on return, so the picture is read into memory
    // before that.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return std::nullopt;
    }
    const QString framePath = folder.filePath(QStringLiteral("frame.png"));
    // Limits each side to 1 through 16384 before rounding: a box of 0 by 20000 becomes 1 by 16384.
    const qint64 width = qMax<qint64>(1, qint64(std::round(qBound(1.0, box.width(), 16384.0))));
    const qint64 height = qMax<qint64>(1, qint64(std::round(qBound(1.0, box.height(), 16384.0))));
    // ffmpeg applies options to the next file on its command line. Before -i, -ss seeks in the
    // input and -c:v picks the decoder; after it they would act on the output, where -c:v names an
    // encoder.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),        QStringLiteral("-xerror"),  QStringLiteral("-y"),
                          QStringLiteral("-ss"),          seek};
    if (decoder) {
        arguments << QStringLiteral("-c:v") << *decoder;
    }
    // Maps only the first video stream and writes one frame. The scale keeps the aspect ratio, so
    // 1920x1080 in a 320 by 320 box becomes 320x180. "-update 1" lets the image writer use a plain
    // file name without a number pattern.
    arguments << QStringLiteral("-i") << FFmpegToolRunner::fileInput(filePath) << QStringLiteral("-map")
              << QStringLiteral("0:v:0") << QStringLiteral("-an") << QStringLiteral("-sn") << QStringLiteral("-dn")
              << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-vf")
              << QStringLiteral("scale=%1:%2:force_original_aspect_ratio=decrease").arg(width).arg(height)
              << QStringLiteral("-update") << QStringLiteral("1") << QStringLiteral("-f") << QStringLiteral("image2")
              << QStringLiteral("file:") + framePath;
    const auto output = FFmpegToolRunner::run(tool, arguments);
    if (output.exitStatus != 0) {
        return std::nullopt;
    }
    // Status 0 alone proves no picture: a seek past the end of a short video can succeed without
    // writing a frame. The file must also open and hold bytes.
    QFile frame(framePath);
    if (!frame.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = frame.readAll();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// The prefix keeps ffmpeg from reading a colon in a file name as a protocol, or a leading dash as
// an option. The absolute path makes the input independent of the working directory given to
// run().
QString FFmpegToolRunner::fileInput(const QString& filePath) {
    return QStringLiteral("file:") + QFileInfo(filePath).absoluteFilePath();
}

// An override wins, even one that says there is no tool; then come the two places beside the
// executable, then PATH.
std::optional<QString> FFmpegToolRunner::toolPath() {
    {
        QMutexLocker lock(&overrides().mutex);
        if (overrides().toolPath) {
            return *overrides().toolPath;
        }
    }
    // applicationDirPath() needs an application object, so without one only PATH is searched.
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const QString& candidate : {dir.filePath(QStringLiteral("FFmpeg/ffmpeg")), dir.filePath(QStringLiteral("ffmpeg"))}) {
            const QFileInfo info(candidate);
            if (info.isFile() && info.isExecutable()) {
                return info.absoluteFilePath();
            }
        }
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (found.isEmpty()) {
        return std::nullopt;
    }
    return found;
}

// No value clears the override and brings the search back, an empty text makes toolPath() report
// no tool, and other text is returned unchecked.
void FFmpegToolRunner::setToolPathOverride(const std::optional<QString>& path) {
    QMutexLocker lock(&overrides().mutex);
    if (path && path->isEmpty()) {
        // Sets the outer optional to an empty inner one; assigning std::nullopt here would clear
        // the override instead.
        overrides().toolPath = std::optional<QString>();
    } else if (path) {
        overrides().toolPath = path;
    } else {
        overrides().toolPath.reset();
    }
}

// No value restores kRunTimeoutMs.
void FFmpegToolRunner::setRunTimeoutOverride(std::optional<int> milliseconds) {
    QMutexLocker lock(&overrides().mutex);
    overrides().timeoutMs = milliseconds;
}

// Blocks the caller until the process ends or is given up. A failed start leaves status -1, no
// output and timedOut false; a timeout also leaves -1 but sets timedOut and keeps the output so
// far.
FFmpegToolRunner::ProcessOutput FFmpegToolRunner::run(const QString& executable, const QStringList& arguments,
                                                      const QString& workingDirectory) {
    ProcessOutput output;
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    // A child that reads its input meets the end at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    process.start();
    if (!process.waitForStarted(5000)) {
        return output;
    }
    if (!process.waitForFinished(runTimeout())) {
        output.timedOut = true;
        process.kill();
        // Waits again after the kill, so the process can be reaped and its last output collected.
        process.waitForFinished(5000);
        output.standardOutput = process.readAllStandardOutput();
        output.standardError = process.readAllStandardError();
        return output;
    }
    // A crashed process has no meaningful exit code, so it is reported as -1.
    output.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.standardOutput = process.readAllStandardOutput();
    output.standardError = process.readAllStandardError();
    return output;
}

std::optional<VideoFileMetadata> FFmpegToolRunner::videoMetadata(const QString& filePath) {
    const auto tool = toolPath();
    if (!tool || !MediaFile::isSafeInput(filePath)) {
        return std::nullopt;
    }
    const auto output = run(*tool, {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),
                                    fileInput(filePath)});
    // The exit status is ignored, since a probe without an output file fails even when its text is
    // complete.
    return metadataFromFFmpegOutput(output.standardError);
}

std::optional<VideoFileMetadata> FFmpegToolRunner::metadataFromFFmpegOutput(const QByteArray& bytes) {
    const auto text = StrictParsing::utf8Text(bytes);
    if (!text) {
        return std::nullopt;
    }
    const auto facts = streamMetadata(*text);
    const auto duration = durationFromFFmpegOutput(bytes);
    // One half is enough: a file without a video line, such as plain audio, still gives its
    // duration.
    if (!facts && !duration) {
        return std::nullopt;
    }
    VideoFileMetadata metadata;
    metadata.duration = duration;
    if (facts) {
        metadata.dimensions = nonEmpty(facts->dimensions);
        metadata.frameRate = nonEmpty(facts->frameRate);
        metadata.codec = nonEmpty(facts->codec);
    }
    return metadata;
}

std::optional<double> FFmpegToolRunner::durationFromFFmpegOutput(const QByteArray& bytes) {
    const auto text = StrictParsing::utf8Text(bytes);
    if (!text) {
        return std::nullopt;
    }
    // "Duration: N/A" has no digits to match and gives none. From "Duration: 00:01:30.50, start:
    // 0" the match ends before the comma, and the label is then removed, leaving "00:01:30.50".
    static const QRegularExpression pattern(QStringLiteral("Duration:\\s*(\\d+):(\\d+):(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString timecode = match.captured(0).remove(QStringLiteral("Duration:")).trimmed();
    const auto value = durationFromTimecode(timecode);
    // Zero counts as unknown, so callers get either a positive, finite length or none.
    if (!value || !std::isfinite(*value) || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Known names are compared in lower case; an unknown one is returned with its own spelling.
std::optional<QString> FFmpegToolRunner::displayCodecName(const QString& codec) {
    const QString word = codec.toLower();
    if (word == QLatin1String("h264")) return QStringLiteral("H.264");
    if (word == QLatin1String("hevc") || word == QLatin1String("h265")) return QStringLiteral("HEVC");
    if (word == QLatin1String("mpeg4")) return QStringLiteral("MPEG-4");
    if (word == QLatin1String("mjpeg")) return QStringLiteral("Motion JPEG");
    if (word == QLatin1String("prores")) return QStringLiteral("ProRes");
    if (word == QLatin1String("av1")) return QStringLiteral("AV1");
    if (word == QLatin1String("vp8")) return QStringLiteral("VP8");
    if (word == QLatin1String("vp9")) return QStringLiteral("VP9");
    if (codec.isEmpty()) {
        return std::nullopt;
    }
    return codec;
}

std::optional<QString> FFmpegToolRunner::formattedFrameRate(const QString& capture) {
    const auto value = StrictParsing::wholeNumber(capture);
    return value ? VideoFileMetadata::frameRateText(*value) : std::nullopt;
}

bool FFmpegToolRunner::isSupportedArtworkData(const QByteArray& data) {
    if (data.startsWith(QByteArray::fromHex("89504E47")) || data.startsWith(QByteArray::fromHex("FFD8FF"))) {
        return true;
    }
    // "RIFF" fills bytes 0 to 3 and "WEBP" bytes 8 to 11, hence the minimum of 12; other RIFF
    // files are refused.
    return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP";
}

// Runs one after another on the calling thread: an AV1 file may need one probe and six frame
// attempts, so at the default bound 7 * 30 = 210 seconds or more can pass.
std::optional<QByteArray> FFmpegToolRunner::makeFrameThumbnailData(const QString& filePath, const QSizeF& maximumSize) {
    const auto tool = toolPath();
    if (!tool || !MediaFile::isSafeInput(filePath)) {
        return std::nullopt;
    }
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == QLatin1String("mkv") || suffix == QLatin1String("webm")) {
        // Attachments are read in-process, never dumped under the names the file gives them.
        for (const QByteArray& attachment : MediaFile::attachments(filePath)) {
            if (isSupportedArtworkData(attachment)) {
                return attachment;
            }
        }
    }
    const auto codec = videoCodecName(filePath, *tool);
    QList<std::optional<QString>> decoders;
    if (codec == QLatin1String("av1")) {
        decoders.append(QStringLiteral("libdav1d"));
    }
    // No value leaves the decoder to ffmpeg. It is the only attempt when the codec is unknown or
    // not AV1, and the fallback when libdav1d fails.
    decoders.append(std::nullopt);
    for (const auto& decoder : decoders) {
        // Later positions come first; the start is the last resort, so a clip shorter than a
        // second can still give a frame.
        for (const QString& seek : {QStringLiteral("1"), QStringLiteral("0.1"), QStringLiteral("0")}) {
            if (auto frame = extractFrame(filePath, *tool, decoder, seek, maximumSize)) {
                return frame;
            }
        }
    }
    return std::nullopt;
}
