/*
 * Paints the window's backdrop from a kept image and lays two child widgets over it: a dotted grid
 * and a hairline border. configure() reads the appearance, hands colours to the children and drops
 * the image; it runs at construction, when either tint setting changes and on palette or style
 * changes. Resizing and hiding drop the image as well, and the next paintEvent() draws it again.
 * State therefore flows one way: an event clears the image, and painting rebuilds it from dark_,
 * tint_ and translucent_.
 */
#include "Views/AppKitComponents/MainWindowBackdropView.h"

#include "Storage/SettingsKeys.h"
#include "Storage/SettingsStore.h"
#include "Utils/RegionPainting.h"
#include "Views/AppKitComponents/MainWindowAppearance.h"
#include "Views/AppKitComponents/MainWindowDottedGridView.h"
#include "Views/AppKitComponents/NonactivatingPanel.h"

#include <QEvent>
#include <QImage>
#include <QResizeEvent>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// The hairline inside border; it never takes mouse events. Drawn once into a
// kept image (dropped while hidden) that repaints copy from.
class MainWindowBorderView : public QWidget {
public:
    explicit MainWindowBorderView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // The colour is baked into the kept image, so the image must go with it. paintEvent() compares
    // size and ratio alone and would otherwise keep copying the old colour.
    void setColor(const QColor& color) {
        color_ = color;
        line_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const qreal ratio = devicePixelRatioF();
        // The image is sized in device pixels: a 100 by 50 widget at a ratio of 1.5 needs 150 by
        // 75.
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (line_.isNull() || line_.size() != pixels || line_.devicePixelRatio() != ratio) {
            line_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            line_.setDevicePixelRatio(ratio);
            line_.fill(Qt::transparent);
            QPainter line(&line_);
            line.setRenderHint(QPainter::Antialiasing);
            line.setPen(QPen(color_, 1));
            line.setBrush(Qt::NoBrush);
            const double r = MainWindowAppearance::insideBorderCornerRadius;
            // The pen is 1 wide and centred on its path. Moving the path in by 0.5 puts the stroke
            // between 0 and 1 from the edge; on the edge itself, its outer half would be cut off.
            line.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        }
        QPainter painter(this);
        // The callback ignores its rectangle and draws the whole image from the origin, so the
        // image always lines up with the widget whichever part is repainted.
        paintPerRectangle(painter, event->region(), [&](const QRect&) { painter.drawImage(QPointF(0, 0), line_); });
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        line_ = QImage();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        line_ = QImage();
    }

private:
    QColor color_;
    QImage line_;
};
}  // namespace

MainWindowBackdropView::MainWindowBackdropView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Read once here and not refreshed by configure(). paintEvent() uses it for both the material
    // colour and the composition mode, so the two must agree.
    translucent_ = NonactivatingPanel::isCompositing();
    // Siblings stack in the order they are made, so the border, made second, lies above the grid.
    grid_ = new MainWindowDottedGridView(this);
    grid_->setObjectName(MainWindowAppearance::dottedGridViewIdentifier);
    grid_->setViewOpacity(MainWindowAppearance::dotGridOpacity);
    border_ = new MainWindowBorderView(this);
    border_->setObjectName(MainWindowAppearance::insideBorderViewIdentifier);
    // Must follow the creation of both children, because configure() dereferences them.
    configure();

    auto& store = SettingsStore::shared();
    // The callbacks ignore the value they receive and let configure() fetch the tint again. A
    // change to either setting redraws, whichever appearance is showing.
    lightObservation_ = store.observe<double>(SettingsKeys::mainWindowLightBackdropTintAlpha, this,
                                              [this](const double&) { configure(); });
    darkObservation_ = store.observe<double>(SettingsKeys::mainWindowDarkBackdropTintAlpha, this,
                                             [this](const double&) { configure(); });
}

MainWindowBackdropView::~MainWindowBackdropView() = default;

void MainWindowBackdropView::configure() {
    rendering_ = QImage();
    dark_ = MainWindowAppearance::isDarkAppearance(palette());
    tint_ = MainWindowAppearance::backdropTintColor(dark_);
    grid_->setSpacing(12);
    grid_->setDotDiameter(2.4);
    grid_->setDotColor(MainWindowAppearance::dotColor(dark_));
    // The cast relies on border_ being the MainWindowBorderView made in the constructor.
    static_cast<MainWindowBorderView*>(border_)->setColor(MainWindowAppearance::insideBorderColor(dark_));
    update();
}

void MainWindowBackdropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rendering_ = QImage();
    grid_->setGeometry(rect());
    border_->setGeometry(rect());
}

void MainWindowBackdropView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        configure();
    }
}

void MainWindowBackdropView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    rendering_ = QImage();
}

void MainWindowBackdropView::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (rendering_.isNull() || rendering_.size() != pixels || rendering_.devicePixelRatio() != ratio) {
        // Drawn once per size and appearance; a repaint copies what it needs.
        rendering_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that the drawing below works in the widget's
        // logical coordinates and still fills the device pixels.
        rendering_.setDevicePixelRatio(ratio);
        rendering_.fill(Qt::transparent);
        QPainter painter(&rendering_);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = MainWindowAppearance::cornerRadius;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), radius, radius);
        // Source writes the material with its own alpha. The switch back to SourceOver matters for
        // the tint, which would otherwise replace the material instead of colouring it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outline, MainWindowAppearance::materialColor(dark_, translucent_));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(outline, tint_);
        // The pen is centred on the outline, so along the straight sides half of its 0.5 width
        // falls outside the image and is cut off.
        painter.setPen(QPen(MainWindowAppearance::outerBorderColor(dark_), 0.5));
        painter.drawPath(outline);
    }
    QPainter painter(this);
    // The material replaces what lies below it. Translucent, it is copied as
    // it is; opaque, it covers the window's background inside the outline and
    // blends with it along the outline's smoothed edge, as when it was filled
    // there.
    painter.setCompositionMode(translucent_ ? QPainter::CompositionMode_Source
                                            : QPainter::CompositionMode_SourceOver);
    paintPerRectangle(painter, event->region(), [&](const QRect&) { painter.drawImage(QPointF(0, 0), rendering_); });
}
