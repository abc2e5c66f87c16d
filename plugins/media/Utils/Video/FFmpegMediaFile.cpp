/*
 * Reads container facts and still pictures from a local media file through FFmpeg. A file is first
 * probed for its container; kinds that refer to other inputs are turned away, and the accepted
 * format is then forced on the real open. Opening also picks the video stream and its rotation,
 * which the size, rate, codec and frame queries share. Extracting a frame moves the read position
 * of the shared format context, while its decoder, packet and frame live for one call.
 */
#include "Utils/Video/FFmpegMediaFile.h"

#include <QFileInfo>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace {

// Counts packets of the video stream alone; those of other streams are skipped without using up
// the limit.
constexpr int kMaxPacketsPerFrame = 2000;

// FFmpeg may give one demuxer several comma-separated names, such as "mov,mp4,m4a", so each part
// is compared whole. A missing name counts as refused.
bool isRefusedFormat(const char* name) {
    if (!name) {
        return true;
    }
    static const char* const refused[] = {"hls", "applehttp", "dash", "concat", "imf", "webm_dash_manifest",
                                          "sdp", "rtsp", "rtp", "ffmetadata", "tee"};
    const QByteArray names(name);
    for (const QByteArray& one : names.split(',')) {
        for (const char* bad : refused) {
            if (one == bad) {
                return true;
            }
        }
    }
    return false;
}

// The explicit "file:" prefix keeps FFmpeg from reading a colon in a file name as the end of a
// protocol name.
QByteArray inputUrl(const QString& filePath) {
    return "file:" + QFileInfo(filePath).absoluteFilePath().toUtf8();
}

// The whitelist also holds for inputs that a demuxer opens by itself. The caller owns the
// dictionary and must free it after the open call, which may have replaced it with the entries it
// did not use.
AVDictionary* localOnlyOptions() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

// FFmpeg's free functions take the address of the pointer and null it; here that is the deleter's
// own copy, which unique_ptr no longer needs.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Shrinks to fit the box with the proportions kept, and does not enlarge, since the scale is
// capped at 1. 1920x1080 in a 400x400 box gives a scale of 0.2083 and 400x225. A very flat picture
// keeps at least one pixel: 4000x10 in 100x100 becomes 100x1. Both sides of size must be above
// zero, because they are divisors.
QSize fitted(const QSize& size, const QSize& box) {
    const double scale = std::min({double(box.width()) / size.width(), double(box.height()) / size.height(), 1.0});
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

}  // namespace

// Closing the context frees its streams too, so videoStream_ needs no release of its own.
FFmpegMediaFile::~FFmpegMediaFile() {
    if (context_) {
        avformat_close_input(&context_);
    }
}

namespace {

// The container of a local file, judged by its content; none for the kinds
// that pull in other inputs.
const AVInputFormat* safeFormat(const QString& filePath) {
    if (!MediaFile::isOpenableLocalFile(filePath)) {
        return nullptr;
    }
    // This level is global to the process, not to this file.
    av_log_set_level(AV_LOG_QUIET);
    const QByteArray url = inputUrl(filePath);
    const AVInputFormat* format = nullptr;
    AVDictionary* options = localOnlyOptions();
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || !io) {
        return nullptr;
    }
    // The two zeros mean no offset and FFmpeg's default probe size. The format found is static
    // data of the library, so it stays valid once io is closed.
    const int probed = av_probe_input_buffer2(io, &format, url.constData(), nullptr, 0, 0);
    avio_closep(&io);
    if (probed < 0 || !format || isRefusedFormat(format->name)) {
        return nullptr;
    }
    return format;
}

}  // namespace

bool FFmpegMediaFile::isSafeInput(const QString& filePath) { return safeFormat(filePath) != nullptr; }

// Returns null when the probe refuses the file, the open fails or the stream information can't be
// read. A file without a video stream still opens, with videoStream_ left null.
std::unique_ptr<FFmpegMediaFile> FFmpegMediaFile::open(const QString& filePath) {
    const AVInputFormat* format = safeFormat(filePath);
    if (!format) {
        return nullptr;
    }
    const QByteArray url = inputUrl(filePath);

    std::unique_ptr<FFmpegMediaFile> file(new FFmpegMediaFile);
    AVDictionary* options = localOnlyOptions();
    // Passing the probed format stops FFmpeg from choosing again, so the demuxer that runs is the
    // one that was checked.
    const int opened = avformat_open_input(&file->context_, url.constData(), format, &options);
    av_dict_free(&options);
    if (opened < 0) {
        file->context_ = nullptr;
        return nullptr;
    }
    // On this return the unique_ptr destroys the file, whose destructor closes the context.
    if (avformat_find_stream_info(file->context_, nullptr) < 0) {
        return nullptr;
    }
    for (unsigned i = 0; i < file->context_->nb_streams; ++i) {
        AVStream* stream = file->context_->streams[i];
        // Cover art also appears as a video stream, so an audio file with a cover would otherwise
        // pass for a video.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            file->videoStream_ = stream;
            break;
        }
    }
    if (file->videoStream_) {
        const uint8_t* matrix = av_stream_get_side_data(file->videoStream_, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (matrix) {
            // FFmpeg reports the angle counterclockwise, hence the minus sign. The result is
            // rounded to a quarter turn and brought into 0 to 270: a reported 90 becomes -90 and
            // then 270, a reported -90 becomes 90. A broken matrix gives NaN, which leaves the
            // rotation at 0.
            const double rotation = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            if (std::isfinite(rotation)) {
                file->rotationDegrees_ = std::fmod(std::round(rotation / 90.0) * 90.0 + 360.0, 360.0);
            }
        }
    }
    return file;
}

QString FFmpegMediaFile::formatName() const { return QString::fromUtf8(context_->iformat->name); }

std::optional<double> FFmpegMediaFile::duration() const {
    double seconds = 0;
    // The container's duration counts in AV_TIME_BASE units, so 12,500,000 is 12.5 s. The fallback
    // counts in the stream's own time base: 1,125,000 at 1/90000 is also 12.5 s.
    if (context_->duration != AV_NOPTS_VALUE && context_->duration > 0) {
        seconds = double(context_->duration) / AV_TIME_BASE;
    } else if (videoStream_ && videoStream_->duration != AV_NOPTS_VALUE && videoStream_->duration > 0) {
        seconds = double(videoStream_->duration) * av_q2d(videoStream_->time_base);
    }
    if (!std::isfinite(seconds) || seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<QSize> FFmpegMediaFile::displaySize() const {
    if (!videoStream_) {
        return std::nullopt;
    }
    const int w = videoStream_->codecpar->width;
    const int h = videoStream_->codecpar->height;
    if (w < 1 || h < 1) {
        return std::nullopt;
    }
    // Exact comparison of doubles works here because open stores whole multiples of 90. A stored
    // 1920x1080 with a quarter turn is shown as 1080x1920.
    const bool quarterTurn = rotationDegrees_ == 90 || rotationDegrees_ == 270;
    return quarterTurn ? QSize(h, w) : QSize(w, h);
}

std::optional<double> FFmpegMediaFile::nominalFrameRate() const {
    if (!videoStream_) {
        return std::nullopt;
    }
    AVRational rate = videoStream_->avg_frame_rate;
    // An unknown rate has a zero in it, so both parts are checked before the division. The average
    // comes first, for example 30000/1001 or about 29.97; r_frame_rate stands in when it is
    // missing.
    if (rate.num <= 0 || rate.den <= 0) {
        rate = videoStream_->r_frame_rate;
    }
    if (rate.num <= 0 || rate.den <= 0) {
        return std::nullopt;
    }
    return av_q2d(rate);
}

quint32 FFmpegMediaFile::codecTag() const { return videoStream_ ? videoStream_->codecpar->codec_tag : 0; }

QString FFmpegMediaFile::codecName() const {
    return videoStream_ ? QString::fromUtf8(avcodec_get_name(videoStream_->codecpar->codec_id)) : QString();
}

bool FFmpegMediaFile::hasDecoder() const {
    // Tells whether the linked libavcodec has a decoder for the codec, not whether this stream
    // will decode.
    return videoStream_ && avcodec_find_decoder(videoStream_->codecpar->codec_id) != nullptr;
}

QList<QByteArray> FFmpegMediaFile::attachedPictures() const {
    QList<QByteArray> pictures;
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* stream = context_->streams[i];
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0) {
            // QByteArray copies the bytes, so the list may outlive this file and its context.
            pictures.append(QByteArray(reinterpret_cast<const char*>(stream->attached_pic.data),
                                       stream->attached_pic.size));
        }
    }
    return pictures;
}

QList<QByteArray> FFmpegMediaFile::attachmentData() const {
    QList<QByteArray> data;
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* stream = context_->streams[i];
        // FFmpeg keeps the content of an attachment stream in the codec parameters' extradata
        // rather than in packets.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT && stream->codecpar->extradata_size > 0) {
            data.append(QByteArray(reinterpret_cast<const char*>(stream->codecpar->extradata),
                                   stream->codecpar->extradata_size));
        }
    }
    return data;
}

// Returns the first frame decoded after seeking back from the wanted time, so the picture usually
// comes from the key frame at or before it. The result is upright and fits maximumSize.
std::optional<QImage> FFmpegMediaFile::frameImage(double seconds, const QSize& maximumSize) {
    if (!videoStream_ || maximumSize.isEmpty()) {
        return std::nullopt;
    }
    const AVCodec* codec = avcodec_find_decoder(videoStream_->codecpar->codec_id);
    if (!codec) {
        return std::nullopt;
    }
    std::unique_ptr<AVCodecContext, CodecContextDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), videoStream_->codecpar) < 0) {
        return std::nullopt;
    }
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }
    // Converts seconds to stream ticks: 2.5 s at a time base of 1/90000 is 225,000. The stream's
    // start time is added because its timestamps need not begin at 0.
    const int64_t target = seconds > 0 ? int64_t(seconds / av_q2d(videoStream_->time_base)) : 0;
    const int64_t start = videoStream_->start_time != AV_NOPTS_VALUE ? videoStream_->start_time : 0;
    // A failed seek is accepted for the beginning of the file, where reading can go on from the
    // current position.
    if (av_seek_frame(context_, videoStream_->index, start + target, AVSEEK_FLAG_BACKWARD) < 0 && seconds > 0) {
        return std::nullopt;
    }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    bool gotFrame = false;
    bool draining = false;
    // Sends one packet, then asks for one frame. A decoder that needs more input answers with an
    // error that just leads to the next packet.
    for (int read = 0; read < kMaxPacketsPerFrame && !gotFrame;) {
        if (!draining) {
            const int status = av_read_frame(context_, packet.get());
            if (status < 0) {
                draining = true;
                // The null packet starts draining at the end of the input, so frames the decoder
                // still holds come out. From here on no more packets are read, and a receive error
                // ends the loop.
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == videoStream_->index;
                if (ours) {
                    ++read;
                    avcodec_send_packet(decoder.get(), packet.get());
                }
                av_packet_unref(packet.get());
                if (!ours) {
                    continue;
                }
            }
        }
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0) {
            gotFrame = true;
        } else if (received == AVERROR_EOF || (draining && received < 0)) {
            break;
        }
    }
    if (!gotFrame || frame->width < 1 || frame->height < 1) {
        return std::nullopt;
    }

    const bool quarterTurn = rotationDegrees_ == 90 || rotationDegrees_ == 270;
    const QSize upright = quarterTurn ? QSize(frame->height, frame->width) : QSize(frame->width, frame->height);
    const QSize target2 = fitted(upright, maximumSize);
    // Scaling happens before turning, so the fitted size goes back to the stored orientation. For
    // 1920x1080 with a quarter turn in 400x400, the upright fit is 225x400, the scaler writes
    // 400x225 and the final turn gives 225x400.
    const QSize scaled = quarterTurn ? target2.transposed() : target2;
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), scaled.width(),
                                     scaled.height(), AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!sws) {
        return std::nullopt;
    }
    QImage image(scaled, QImage::Format_RGB888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its rows to 4 bytes, so the stride must come from the image: 225 RGB pixels take
    // 675 bytes but the row is 676.
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(sws);
    if (rotationDegrees_ != 0) {
        image = image.transformed(QTransform().rotate(rotationDegrees_));
    }
    return image;
}
