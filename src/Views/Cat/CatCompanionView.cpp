/*
 * Plays one action of a cat sprite sheet as a looping animation. Showing the widget loads the
 * frames and starts a timer, each timeout advances the frame and sets the timer again, and hiding
 * or destroying the widget stops it. The variant and action form a key whose change restarts the
 * loop. Whenever the frame changes, a signal goes out, which the panel uses to reshape its window.
 */
#include "Views/Cat/CatCompanionView.h"

#include "Base/Logging.h"
#include "Views/Cat/CatSpriteCatalog.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "Views/Cat/CatCompanionAnimation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PELU_LOGGING_CATEGORY(lcCatCompanionView, "cat-companion.view")

CatCompanionView::CatCompanionView(CatCompanionVariant variant, int actionID, double sideLength, QWidget* parent)
    : QWidget(parent),
      key_{variant, actionID},
      sideLength_(sideLength),
      frameDuration_(CatCompanionAnimation::defaultFrameDuration) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Single-shot, because scheduleNextFrame() starts it anew after each frame with the duration
    // then in force.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CatCompanionView::advanceFrame);
}

CatCompanionView::~CatCompanionView() { cancelAnimation(); }

void CatCompanionView::setConfiguration(CatCompanionVariant variant, int actionID, double sideLength) {
    const CatCompanionAnimationKey key{variant, actionID};
    // Handled before the key is compared, so that a change of size alone repaints without
    // restarting the animation.
    if (sideLength != sideLength_) {
        sideLength_ = sideLength;
        updateGeometry();
        update();
    }
    if (key == key_) {
        return;
    }
    key_ = key;
    cancelAnimation();
    // A hidden view just keeps the new key; showEvent() loads its frames later.
    if (isVisible()) {
        runAnimation();
    }
}

// Plays at half the catalogue's speed: 0.12 becomes 0.24 seconds, 0.01 becomes 0.02 and is raised
// to 0.04. An infinite or NaN duration gives the default.
double CatCompanionView::companionFrameDuration(double catalogueFrameDuration) {
    const double doubled = catalogueFrameDuration * 2;
    if (!std::isfinite(doubled)) {
        return CatCompanionAnimation::defaultFrameDuration;
    }
    return std::max(doubled, CatCompanionAnimation::minimumFrameDuration);
}

QImage CatCompanionView::currentFrame() const {
    if (currentFrameIndex_ >= 0 && currentFrameIndex_ < frames_.size()) {
        return frames_[currentFrameIndex_];
    }
    return {};
}

QSize CatCompanionView::sizeHint() const {
    const int side = int(std::lround(sideLength_));
    return QSize(side, side);
}

void CatCompanionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps a second show event from reloading the frames and jumping back to the first.
    if (!taskRunning_) {
        runAnimation();
    }
}

void CatCompanionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cancelAnimation();
}

void CatCompanionView::runAnimation() {
    // Set even when no timer follows, so a still image counts as running until it is hidden.
    taskRunning_ = true;
    loadFrames();
    if (frames_.size() < 2) {
        return;  // one frame stays still; none draws nothing
    }
    scheduleNextFrame();
}

void CatCompanionView::cancelAnimation() {
    timer_.stop();
    taskRunning_ = false;
}

void CatCompanionView::scheduleNextFrame() {
    // At least 1 ms, as a zero interval would fire on every turn of the event loop; 0.24 seconds
    // gives 240.
    const int milliseconds = std::max(1, int(std::lround(frameDuration_ * 1000)));
    timer_.start(milliseconds);
}

void CatCompanionView::advanceFrame() {
    if (!taskRunning_ || frames_.isEmpty()) {
        return;
    }
    // Wraps to the first frame after the last: with 4 frames, index 3 is followed by 0.
    currentFrameIndex_ = (currentFrameIndex_ + 1) % int(frames_.size());
    update();
    Q_EMIT currentFrameChanged();
    scheduleNextFrame();
}

// Leaves currentFrame() null, so nothing is painted; the signal lets the panel drop the old shape.
void CatCompanionView::clearFrames() {
    frames_.clear();
    currentFrameIndex_ = 0;
    update();
    Q_EMIT currentFrameChanged();
}

void CatCompanionView::loadFrames() {
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcCatCompanionView());
    const QString sheetID = key_.variant.spriteSheetID();
    const QString resourceName = CatSpriteCatalog::resourceName(sheetID);
    const auto sheet = std::find_if(sheets.cbegin(), sheets.cend(),
                                    [&](const CatSpriteSheet& candidate) { return candidate.id == sheetID; });
    if (sheet == sheets.cend()) {
        clearFrames();
        qCCritical(lcCatCompanionView).noquote() << QStringLiteral("未找到小猫雪碧图: ") + resourceName;
        return;
    }
    auto action = std::find_if(sheet->actions.cbegin(), sheet->actions.cend(),
                               [&](const CatSpriteAction& candidate) { return candidate.row == key_.actionID; });
    if (action == sheet->actions.cend()) {
        // An action missing from this sheet falls back to row 1; if that is missing too, the
        // frames are cleared.
        action = std::find_if(sheet->actions.cbegin(), sheet->actions.cend(),
                              [](const CatSpriteAction& candidate) { return candidate.row == 1; });
    }
    if (action == sheet->actions.cend()) {
        clearFrames();
        qCCritical(lcCatCompanionView).noquote()
            << QStringLiteral("小猫雪碧图缺少目标动作: ") + resourceName + QStringLiteral(", actionID: ") +
                   QString::number(key_.actionID);
        return;
    }
    // Set before runAnimation() schedules the first step, which reads it.
    frameDuration_ = companionFrameDuration(action->frameDuration);
    // A row without frames gives an empty list, which draws nothing and starts no timer.
    frames_ = sheet->framesByActionID.value(action->row);
    currentFrameIndex_ = 0;
    update();
    Q_EMIT currentFrameChanged();
}

void CatCompanionView::paintEvent(QPaintEvent*) {
    const QImage frame = currentFrame();
    if (frame.isNull()) {
        return;
    }
    QPainter painter(this);
    // Pixel art: nearest-neighbour sampling only.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Centres the square in the widget; a side larger than the widget gives negative offsets and
    // is cropped evenly.
    const double side = sideLength_;
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawImage(target, frame);
}
