#include "Views/Cat/CatCompanionPanel.h"

#include "Views/Panel/NonactivatingPanel.h"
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
    translucent_ = NonactivatingPanel::isCompositing();
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setWindowTitle(QStringLiteral("Pelu Cat"));
    setGeometry(contentRect);
    updateShape();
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
        return;
    }
    // Without a compositor the window is cut to the cat's opaque pixels; with
    // nothing to draw it is cut to nothing.
    const QImage frame = contentView_ ? contentView_->currentFrame() : QImage();
    if (frame.isNull() || !frame.hasAlphaChannel()) {
        if (frame.isNull()) {
            setMask(QRegion(-1, -1, 1, 1));
        } else {
            clearMask();
        }
        return;
    }
    const double side = contentView_->sideLength();
    const QImage alphaMask = frame.createAlphaMask(Qt::MonoOnly | Qt::ThresholdAlphaDither)
                                 .scaled(QSize(int(side), int(side)), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QRegion region(QBitmap::fromImage(alphaMask));
    region.translate(int((width() - side) / 2), int((height() - side) / 2));
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}
