#pragma once

#include "Views/Cat/CatCompanionView.h"

#include <QHash>
#include <QImage>
#include <QRegion>
#include <QPointer>
#include <QWidget>

// The cat's own small window: frameless, above other windows, off the
// taskbar, never focused, and transparent to every click. With a compositing
// manager it is translucent and `alpha` is its opacity; without one the
// window is shaped to the opaque pixels of the frame on screen, and `alpha`
// is only recorded (the window is shown or hidden instead of faded). It
// follows a compositor that starts or stops.
class CatCompanionPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    explicit CatCompanionPanel(const QRect& contentRect, QWidget* parent = nullptr);
    ~CatCompanionPanel() override;

    bool canBecomeKey() const { return false; }
    bool canBecomeMain() const { return false; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // The window this one is kept above; held weakly.
    QWidget* parentWindow() const { return parentWindow_; }
    void setParentWindow(QWidget* parentWindow) { parentWindow_ = parentWindow; }

    // The animated content; setting another deletes the previous one, and
    // setting none ends it.
    CatCompanionView* contentView() const { return contentView_; }
    void setContentView(CatCompanionView* view);

    // Brings the window to the front without taking the keyboard.
    void orderFront();
    void orderOut();

    bool usesTranslucency() const { return translucent_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShape();

    double alpha_ = 1.0;
    bool translucent_ = false;
    // The window's shape per frame (by the frame's cache key), for one size
    // and place of the cat.
    QHash<qint64, QRegion> shapes_;
    int shapeSide_ = 0;
    QPoint shapeOffset_;
    QPointer<QWidget> parentWindow_;
    QPointer<CatCompanionView> contentView_;
};
