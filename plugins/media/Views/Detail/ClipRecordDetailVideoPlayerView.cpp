/*
 * Shows a video with a play button, a position slider and a time label. The constructor and update
 * both go through playerFor, which keeps or replaces the media player. The player's state,
 * duration and position signals all lead to syncControls, which redraws the controls from the
 * player. While the slider is held, a flag keeps playback from moving it, and letting go sends the
 * chosen position to the player.
 */
#include "Views/Detail/ClipRecordDetailVideoPlayerView.h"

#include "Utils/Images/SymbolImages.h"
#include "Utils/Video/VideoDurationFormatter.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

ClipRecordDetailVideoPlayerView::ClipRecordDetailVideoPlayerView(const QUrl& url, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailAVPlayerView"));
    video_ = new QVideoWidget(this);
    video_->setAspectRatioMode(Qt::KeepAspectRatio);
    playButton_ = new QToolButton(this);
    playButton_->setObjectName(QStringLiteral("ClipRecordDetailPlayButton"));
    playButton_->setAutoRaise(true);
    // Clicking the controls leaves the keyboard focus where it was.
    playButton_->setFocusPolicy(Qt::NoFocus);
    playButton_->setIconSize(QSize(16, 16));
    playButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    position_ = new QSlider(Qt::Horizontal, this);
    position_->setFocusPolicy(Qt::NoFocus);
    time_ = new QLabel(this);
    time_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 11px;"));

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(10, 4, 10, 6);
    bar->setSpacing(8);
    bar->addWidget(playButton_);
    bar->addWidget(position_, 1);
    bar->addWidget(time_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(video_, 1);
    layout->addLayout(bar);

    connect(playButton_, &QToolButton::clicked, this, [this] {
        if (!player_) {
            return;
        }
        if (player_->playbackState() == QMediaPlayer::PlayingState) {
            player_->pause();
        } else {
            player_->play();
        }
    });
    connect(position_, &QSlider::sliderPressed, this, [this] { seeking_ = true; });
    connect(position_, &QSlider::sliderReleased, this, [this] {
        // Cleared before the seek, so the position change it causes may move the slider again.
        seeking_ = false;
        if (player_) {
            player_->setPosition(position_->value());
        }
    });
    playerFor(url);
}

ClipRecordDetailVideoPlayerView::~ClipRecordDetailVideoPlayerView() {
    if (player_) {
        // The player and the video widget are child objects deleted after this body, so they are
        // parted while both still exist.
        player_->stop();
        player_->setVideoOutput(nullptr);
    }
}

void ClipRecordDetailVideoPlayerView::update(const QUrl& url) { playerFor(url); }

// Returns the current player when the address is unchanged; otherwise retires it and builds a new
// one, which loads the source without playing.
QMediaPlayer* ClipRecordDetailVideoPlayerView::playerFor(const QUrl& url) {
    if (player_ && currentURL_ == url) {
        return player_;
    }
    if (player_) {
        player_->pause();
        player_->setVideoOutput(nullptr);
        // Deferred deletion lets the old player finish a signal it may be in the middle of
        // sending.
        player_->deleteLater();
        if (audio_) {
            audio_->deleteLater();
            // Must be null again, because the new player gets no audio output if the devices have
            // gone meanwhile.
            audio_ = nullptr;
        }
    }
    player_ = new QMediaPlayer(this);
    // Without any audio device Qt 6.4's FFmpeg backend crashes on a file with
    // sound once an audio output is set: such a machine plays the picture only.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
    }
    player_->setVideoOutput(video_);
    currentURL_ = url;
    // Connected before the source is set, so changes reported during loading reach the controls.
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { syncControls(); });
    connect(player_, &QMediaPlayer::durationChanged, this, [this] { syncControls(); });
    connect(player_, &QMediaPlayer::positionChanged, this, [this] { syncControls(); });
    player_->setSource(url);
    syncControls();
    return player_;
}

void ClipRecordDetailVideoPlayerView::syncControls() {
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    playButton_->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(
        playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 16, QColor(Qt::white)))));
    const qint64 duration = player_ ? player_->duration() : 0;
    const qint64 position = player_ ? player_->position() : 0;
    // Qt counts in 64-bit milliseconds but the slider holds an int, so range and value are capped
    // at its maximum.
    position_->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    if (!seeking_) {
        position_->setValue(int(std::min<qint64>(position, std::numeric_limits<int>::max())));
    }
    // The position reaches the formatter as a value above zero, with 0.0001 in place of 0, while
    // an unknown duration goes in as no value. A position of 1500 ms is passed as 1.5.
    time_->setText(VideoDurationFormatter::string(position / 1000.0 > 0 ? std::optional<double>(position / 1000.0)
                                                                        : std::optional<double>(0.0001)) +
                   QStringLiteral(" / ") +
                   VideoDurationFormatter::string(duration > 0 ? std::optional<double>(duration / 1000.0)
                                                               : std::nullopt));
}
