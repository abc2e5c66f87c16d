#pragma once

#include "Storage/Settings/CatCompanionVariant.h"
#include "Views/Cat/CatCompanionAnimationKey.h"

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

// The animated cat inside the companion window: plays one action of one
// colour from the sprite catalogue, scaled with nearest-neighbour sampling.
// Its frame loop runs only while the view is on screen: it starts when the
// view is shown, ends when it is hidden or destroyed, and starts again at
// frame 0 when the variant or the action changes. Frames advance on a
// single-shot timer that is armed again after each frame.
class CatCompanionView : public QWidget {
    Q_OBJECT
public:
    CatCompanionView(CatCompanionVariant variant, int actionID, double sideLength, QWidget* parent = nullptr);
    ~CatCompanionView() override;

    // Takes a new configuration. A different variant or action restarts the
    // frame loop at frame 0; the same ones keep it running where it is.
    void setConfiguration(CatCompanionVariant variant, int actionID, double sideLength);

    CatCompanionVariant variant() const { return key_.variant; }
    int actionID() const { return key_.actionID; }
    double sideLength() const { return sideLength_; }
    CatCompanionAnimationKey animationKey() const { return key_; }

    const QList<QImage>& frames() const { return frames_; }
    // Seconds per frame of the loaded action.
    double frameDuration() const { return frameDuration_; }
    int currentFrameIndex() const { return currentFrameIndex_; }
    // The frame on screen; a null image when there is none.
    QImage currentFrame() const;
    // Whether a next frame is scheduled.
    bool isAnimating() const { return timer_.isActive(); }

    // The companion plays every action at half the catalogue's speed, and
    // never faster than one frame per 0.04 s.
    static double companionFrameDuration(double catalogueFrameDuration);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The frame on screen changed (or there is none any more).
    void currentFrameChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void runAnimation();
    void cancelAnimation();
    void loadFrames();
    void scheduleNextFrame();
    void advanceFrame();
    void clearFrames();

    CatCompanionAnimationKey key_;
    double sideLength_;
    QList<QImage> frames_;
    double frameDuration_;
    int currentFrameIndex_ = 0;
    bool taskRunning_ = false;
    QTimer timer_;
};
