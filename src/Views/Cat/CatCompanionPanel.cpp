#include "Views/Cat/CatCompanionPanel.h"

#include "Views/Panel/CompositedWindow.h"
#include "Views/Cat/CatCompanionView.h"

#include <QBitmap>
#include <QRegion>

CatCompanionPanel::CatCompanionPanel(const QRect& contentRect, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Made with an alpha channel whether or not a compositor runs, so that it
    // turns see-through, or shaped, as one starts or stops.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Pelu Cat"));
    setGeometry(contentRect);
    CompositedWindow::follow(this, [this](bool compositing) {
        translucent_ = compositing;
        // A compositor fades the window; without one it is only shown or hidden.
        setWindowOpacity(translucent_ ? alpha_ : 1.0);
        updateShape();
    });
}

CatCompanionPanel::~CatCompanionPanel() = default;

void CatCompanionPanel::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    if (translucent_) {
        setWindowOpacity(alpha_);
    }
}

void CatCompanionPanel::setContentView(CatCompanionView* view) {
    if (contentView_ == view) {
        return;
    }
    if (contentView_) {
        // Ends its frame loop at once, not at the next turn of the event loop.
        contentView_->hide();
        delete contentView_;
    }
    contentView_ = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        connect(view, &CatCompanionView::currentFrameChanged, this, &CatCompanionPanel::updateShape);
        view->show();
    }
    updateShape();
}

void CatCompanionPanel::orderFront() {
    show();
    raise();
}

void CatCompanionPanel::orderOut() { hide(); }

void CatCompanionPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (contentView_) {
        contentView_->setGeometry(rect());
    }
    updateShape();
}

void CatCompanionPanel::updateShape() {
    if (translucent_) {
        clearMask();
        shapes_.clear();
        return;
    }
    // Without a compositor the window is cut to the cat's opaque pixels; with
    // nothing to draw it is cut to nothing.
    const QImage frame = contentView_ ? contentView_->currentFrame() : QImage();
    if (frame.isNull()) {
        setMask(QRegion(-1, -1, 1, 1));
        return;
    }
    if (!frame.hasAlphaChannel()) {
        clearMask();
        return;
    }
    const int side = int(contentView_->sideLength());
    const QPoint offset((width() - side) / 2, (height() - side) / 2);
    if (side != shapeSide_ || offset != shapeOffset_) {
        shapes_.clear();
        shapeSide_ = side;
        shapeOffset_ = offset;
    }
    // The frames of an action come round again and again: each is cut once.
    auto found = shapes_.constFind(frame.cacheKey());
    if (found == shapes_.cend()) {
        const QImage alphaMask = frame.createAlphaMask(Qt::MonoOnly | Qt::ThresholdAlphaDither)
                                     .scaled(QSize(side, side), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QRegion region(QBitmap::fromImage(alphaMask));
        region.translate(offset);
        found = shapes_.insert(frame.cacheKey(), region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
    setMask(*found);
}
