#pragma once

#include "Views/Cat/CatSpriteSheet.h"

#include <QTimer>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QScrollArea;
class QSlider;
class QStackedWidget;

// The developer's catalogue of the cat's sprite sheets: each sheet's
// measurements and one card per action with a pixel-exact animated preview,
// at a chosen size and speed.
class CatSpriteDebugWindow : public QWidget {
    Q_OBJECT

public:
    explicit CatSpriteDebugWindow(QWidget* parent = nullptr);

    const QList<CatSpriteSheet>& spriteSheets() const { return spriteSheets_; }
    double previewScale() const { return previewScale_; }
    double speedMultiplier() const { return speedMultiplier_; }
    void setPreviewScale(double scale);
    void setSpeedMultiplier(double speed);
    void loadSpriteSheetIfNeeded();
    bool showsMissingResources() const;

    // "%.2gx" of the speed: 0.5x, 0.75x, 1x, 1.2x, 1.5x, 1.8x, 2x.
    static QString speedText(double speed);
    // Seconds between frames: the frame time over the speed, at least 0.04.
    static double frameInterval(double frameDuration, double speedMultiplier);
    // The frame shown at `secondsSinceReference` (seconds since 2001-01-01 UTC).
    static int frameIndex(double secondsSinceReference, double interval, int frameCount);
    static QString sheetCaption(const CatSpriteSheet& sheet);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QList<CatSpriteSheet> spriteSheets_;
    double previewScale_ = 1.0;
    double speedMultiplier_ = 0.5;
    QStackedWidget* stack_ = nullptr;
    QWidget* catalogue_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QButtonGroup* scales_ = nullptr;
    QSlider* speed_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};
