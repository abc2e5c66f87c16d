#pragma once

#include <QUrl>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// A video file with inline controls (play/pause, position, time) under an
// aspect-fitted picture. The player belongs to the view: the same address
// keeps it (and its position); a new address pauses it and makes a new one;
// the view going away stops playback. Nothing starts playing by itself.
class ClipRecordDetailVideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailVideoPlayerView(const QUrl& url, QWidget* parent = nullptr);
    ~ClipRecordDetailVideoPlayerView() override;

    void update(const QUrl& url);

    QMediaPlayer* player() const { return player_; }
    const QUrl& currentURL() const { return currentURL_; }

private:
    QMediaPlayer* playerFor(const QUrl& url);
    void syncControls();

    QVideoWidget* video_;
    QToolButton* playButton_;
    QSlider* position_;
    QLabel* time_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QUrl currentURL_;
    bool seeking_ = false;
};
