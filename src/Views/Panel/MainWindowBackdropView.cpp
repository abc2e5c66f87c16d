/*
 * Paints the panel's background from one kept image. A change of size, palette, style, tint
 * setting or compositor state releases the image, and the next paint draws it again in layers:
 * material, tint, outer border, dots, inside border. The dot grid is a hidden child that holds the
 * dots' settings and draws them into the image when asked.
 */
#include "Views/Panel/MainWindowBackdropView.h"

#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Images/HugePageImage.h"
#include "Utils/Images/RegionPainting.h"
#include "Views/Panel/MainWindowAppearance.h"
#include "Views/Panel/MainWindowDottedGridView.h"
#include "Views/Panel/CompositedWindow.h"

#include <QEvent>
#include <QImage>
#include <QResizeEvent>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>


MainWindowBackdropView::MainWindowBackdropView(QWidget* parent)
    : QWidget(parent), rendering_([](const QSize& pixels, qreal ratio) {
          QImage image = HugePageImage::create(pixels, QImage::Format_ARGB32_Premultiplied);
          // The image is sized in device pixels; with the ratio set, painters on it work in the
          // widget's logical coordinates.
          image.setDevicePixelRatio(ratio);
          return image;
      }) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // The dot grid keeps its look and geometry; the backdrop draws its dots.
    grid_ = new MainWindowDottedGridView(this);
    grid_->setObjectName(MainWindowAppearance::dottedGridViewIdentifier);
    grid_->setViewOpacity(MainWindowAppearance::dotGridOpacity);
    // Qt never paints a hidden child, so the dots reach the screen only through drawDots() in
    // paintEvent().
    grid_->hide();
    // configure() dereferences grid_, so it has to come after the grid is made.
    configure();
    // See-through while a compositor runs, else opaque; drawn anew when one
    // starts or stops.
    CompositedWindow::follow(this, [this](bool compositing) {
        // follow() calls this once straight away, so translucent_ is right before the first paint.
        translucent_ = compositing;
        // Opaque, the backdrop covers the window's background, which then is
        // not painted below it.
        setAttribute(Qt::WA_OpaquePaintEvent, !translucent_);
        rendering_.release();
        update();
    });

    auto& store = SettingsStore::shared();
    lightObservation_ = store.observe<double>(SettingsKeys::mainWindowLightBackdropTintAlpha, this,
                                              [this](const double&) { configure(); });
    darkObservation_ = store.observe<double>(SettingsKeys::mainWindowDarkBackdropTintAlpha, this,
                                             [this](const double&) { configure(); });
}

MainWindowBackdropView::~MainWindowBackdropView() = default;

// Everything set here ends up baked into the kept image, so that is released; update() only
// schedules the paint that draws it anew.
void MainWindowBackdropView::configure() {
    rendering_.release();
    dark_ = MainWindowAppearance::isDarkAppearance(palette());
    tint_ = MainWindowAppearance::backdropTintColor(dark_);
    grid_->setSpacing(12);
    grid_->setDotDiameter(2.4);
    grid_->setDotColor(MainWindowAppearance::dotColor(dark_));
    update();
}

void MainWindowBackdropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rendering_.release();
    grid_->setGeometry(rect());
}

void MainWindowBackdropView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A new palette can flip light to dark, and dark_, the tint and the dot colour all derive from
    // it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        configure();
    }
}

void MainWindowBackdropView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    rendering_.release();
}

void MainWindowBackdropView::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5, a 401 x 300 widget needs 601.5 x 450 pixels, rounded to 602 x 450.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Drawn once per size and look; a repaint copies what it needs.
    const QImage& rendering = rendering_.image(pixels, ratio, [&](QImage& image) {
        QPainter painter(&image);
        if (translucent_) {
            image.fill(Qt::transparent);
        } else {
            // What the window's background would be below the outline's smoothed edge.
            painter.fillRect(rect(), window()->palette().brush(window()->backgroundRole()));
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = MainWindowAppearance::cornerRadius;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()), radius, radius);
        // Source mode writes the material's own colour and alpha in place of what is there. The
        // tint and the later layers must blend over it, hence the switch back to SourceOver.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(outline, MainWindowAppearance::materialColor(dark_, translucent_));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(outline, tint_);
        // The pen is centred on the outline, so along the straight sides half of its 0.5 width
        // falls outside the image.
        painter.setPen(QPen(MainWindowAppearance::outerBorderColor(dark_), 0.5));
        painter.drawPath(outline);
        painter.setPen(Qt::NoPen);
        grid_->drawDots(painter, rect());
        // The hairline inside border.
        painter.setPen(QPen(MainWindowAppearance::insideBorderColor(dark_), 1));
        painter.setBrush(Qt::NoBrush);
        const double r = MainWindowAppearance::insideBorderCornerRadius;
        // Inset by half the pen's width, the stroke lies wholly inside the widget. The radius
        // shrinks by the same 0.5, from 26 to 25.5, which keeps both borders' corner curves
        // concentric.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    });
    // A copy replaces what lies below: the window's background (opaque) or nothing (translucent).
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Each call draws from the origin, so image and widget coordinates agree whichever rectangle
    // is being painted.
    paintPerRectangle(painter, event->region(), [&](const QRect&) { painter.drawImage(QPointF(0, 0), rendering); });
}
