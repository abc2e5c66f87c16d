/*
 * Lays out and paints a small rounded panel by hand: an animated arrow, a wrapped title, the
 * header buttons and a child card for the application to drag. Controller changes arrive through
 * refresh(), which creates, updates or deletes the card and then runs the layout in resizeEvent().
 * The same rectangle helpers serve the painter and the mouse handler, so what is drawn and what
 * answers a click agree. A timer only asks for repaints; the arrow's pose is worked out from
 * arrowClock_ and wasDragging_.
 */
#include "PermissionFlow/UI/PermissionFlowPanelView.h"

#include "PermissionFlow/PermissionFlowController.h"
#include "PermissionFlow/PermissionFlowStrings.h"
#include "PermissionFlow/UI/AppDragItemView.h"
#include "PermissionFlow/UI/FloatingDropPanel.h"
#include "PermissionFlow/DesktopSettings/DesktopSettings.h"
#include "Utils/Images/SymbolImages.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kTop = 8;
constexpr int kBottom = 12;
constexpr int kSide = 12;
constexpr int kSpacing = 6;
constexpr int kHeaderSpacing = 3;
constexpr int kArrowBox = 18;
constexpr int kGearSize = 18;
constexpr int kCloseSize = 20;

QFont titleFont() {
    QFont f;
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Maps linear progress to a symmetric ease-in-out curve: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
// The curve is built once, on the first call.
double easeInOut(double x) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(x);
}
}  // namespace

PermissionFlowPanelView::PermissionFlowPanelView(PermissionFlowController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // A null controller is accepted: the panel then has no card and no gear, and its close button
    // does nothing.
    if (controller) {
        localeIdentifier_ = controller->localeIdentifier();
        connect(controller, &PermissionFlowController::changed, this, &PermissionFlowPanelView::refresh);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Integer division makes this 16 ms. The pose comes from the clock and not from a tick count,
    // so a late tick costs smoothness but not speed.
    arrowTimer_.setInterval(1000 / 60);
    connect(&arrowTimer_, &QTimer::timeout, this, [this] { update(QRect(kSide, kTop, kArrowBox + 8, kArrowBox + 8)); });
    arrowClock_.start();
    arrowTimer_.start();
    refresh();
}

void PermissionFlowPanelView::setLocaleIdentifier(const std::optional<QString>& identifier) {
    localeIdentifier_ = identifier;
    if (card_) {
        card_->setLocaleIdentifier(identifier);
    }
    // Text in another language may wrap to a different number of lines, so the height has to be
    // asked for again, not just repainted.
    updateGeometry();
    update();
}

QString PermissionFlowPanelView::title() const {
    return PermissionFlowStrings::text(QStringLiteral("permission_flow.panel.title"), localeIdentifier_);
}

bool PermissionFlowPanelView::isGearButtonShown() const {
    // Only where a settings window can be opened, and it is not in front.
    return controller_ && controller_->canOpenSettings() && !controller_->isSettingsFrontmost();
}

QRect PermissionFlowPanelView::closeButtonRect() const {
    return QRect(width() - kSide - kCloseSize, kTop, kCloseSize, kCloseSize);
}

// Empty while the gear is hidden, so no point hits it. Otherwise it is placed from the close
// button leftwards: at a width of 400 the close button starts at x = 368 and the gear at 368 - 3 -
// 18 = 347.
QRect PermissionFlowPanelView::gearButtonRect() const {
    if (!isGearButtonShown()) {
        return {};
    }
    return QRect(closeButtonRect().x() - kHeaderSpacing - kGearSize, kTop + 1, kGearSize, kGearSize);
}

// Gives the title what remains between the arrow and the buttons. At a width of 400 with the gear
// shown, x is 33, the buttons take 41 and 400 - 33 - 12 - 41 - 3 = 311 px are left. The floor of
// 40 keeps the wrap width positive in a very narrow panel. The width is a parameter because
// heightForWidth() asks about widths the panel does not have yet.
QRect PermissionFlowPanelView::titleRect(int width) const {
    const int buttons = kCloseSize + (isGearButtonShown() ? kHeaderSpacing + kGearSize : 0);
    const int x = kSide + kArrowBox + kHeaderSpacing;
    const int available = std::max(width - x - kSide - buttons - kHeaderSpacing, 40);
    const QRect bounds = QFontMetrics(titleFont()).boundingRect(QRect(0, 0, available, 4096), Qt::TextWordWrap, title());
    return QRect(x, kTop, available, bounds.height());
}

int PermissionFlowPanelView::headerHeight(int width) const {
    return std::max({titleRect(width).height(), kCloseSize, kArrowBox});
}

int PermissionFlowPanelView::heightForWidth(int width) const {
    int height = kTop + headerHeight(width) + kBottom;
    if (card_) {
        // The gap above the card counts only when there is a card; resizeEvent() places the card
        // by the same sums, so both must change together.
        height += kSpacing + card_->heightForWidth(width - 2 * kSide);
    }
    return height;
}

QSize PermissionFlowPanelView::sizeHint() const {
    return QSize(FloatingDropPanel::initialPanelWidth, heightForWidth(FloatingDropPanel::initialPanelWidth));
}

void PermissionFlowPanelView::refresh() {
    const std::optional<QUrl> app = controller_ ? controller_->preferredAppURL() : std::nullopt;
    if (app && !card_) {
        card_ = new AppDragItemView(*app, this);
        card_->setLocaleIdentifier(localeIdentifier_);
        // The callback keeps a guarded pointer of its own, so a drag change reported after the
        // controller is gone is ignored.
        QPointer<PermissionFlowController> controller = controller_;
        card_->onDragStateChange = [controller](bool dragging) {
            if (controller) {
                controller->setPanelDragging(dragging);
            }
        };
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        card_->show();
    } else if (app && card_) {
        card_->setUrl(*app);
    } else if (!app && card_) {
        delete card_;
        card_ = nullptr;
    }
    const bool dragging = controller_ && controller_->isDraggingApp();
    // The clock restarts only when dragging begins or ends; restarting at every controller change
    // would make the arrow jump back to its first pose.
    if (dragging != wasDragging_) {
        wasDragging_ = dragging;
        arrowClock_.restart();
    }
    updateGeometry();
    // Called directly because a new card or a taller header needs a layout even when the panel's
    // size stays the same, and then Qt sends no resize event. The handler does not use its
    // argument, so null will do.
    resizeEvent(nullptr);
    update();
}

void PermissionFlowPanelView::resizeEvent(QResizeEvent*) {
    if (card_) {
        const int top = kTop + headerHeight(width()) + kSpacing;
        card_->setGeometry(kSide, top, width() - 2 * kSide, card_->heightForWidth(width() - 2 * kSide));
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 18, 18);
    // Rounded corners without a compositor: shape the window itself.
    if (auto* panel = qobject_cast<FloatingDropPanel*>(window())) {
        panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

// The phase is clamped and eased before use. Halfway, at 0.5, the swinging arrow is level at 0
// degrees and 0.5 px up, and the pulsing one has scale 1.03.
PermissionFlowPanelView::ArrowPose PermissionFlowPanelView::arrowPose(bool dragging, double phase) {
    const double x = easeInOut(std::clamp(phase, 0.0, 1.0));
    if (dragging) {
        // Upright, from 0.88 to 1.18 of its size.
        return ArrowPose{0, 0, 0.88 + (1.18 - 0.88) * x};
    }
    // From -12 degrees and 1 px down to +12 degrees and 2 px up.
    return ArrowPose{-12 + 24 * x, 1 - 3 * x, 1};
}

PermissionFlowPanelView::ArrowPose PermissionFlowPanelView::arrowPoseAt(bool dragging, double seconds) {
    // To and fro for ever: 0.22 s each way while swinging, 0.68 s while pulsing.
    const double period = dragging ? 0.68 : 0.22;
    // Odd cycles run the phase backwards, so the movement turns round without a jump. Swinging at
    // 0.275 s gives 1.25 cycles: cycle 1 is odd, so the phase is 1 - 0.25 = 0.75. Negative times
    // count as 0.
    const double cycles = std::max(seconds, 0.0) / period;
    const double within = cycles - std::floor(cycles);
    const bool forward = (qint64(std::floor(cycles)) % 2) == 0;
    return arrowPose(dragging, forward ? within : 1 - within);
}

void PermissionFlowPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QPainterPath shape;
    // The half-pixel inset puts the 1 px outline on pixel centres, so its straight edges stay
    // sharp and are not cut off at the widget's border.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor outline = primary;
    outline.setAlphaF(0.14);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);

    // The arrow swings to and fro, or pulses while the card is dragged.
    const ArrowPose pose = arrowPoseAt(wasDragging_, arrowClock_.nsecsElapsed() / 1e9);
    painter.save();
    const QPointF centre(kSide + kArrowBox / 2.0, kTop + kArrowBox / 2.0 + 1);
    // The order matters: the lift is applied before the rotation, so it stays vertical whatever
    // the tilt, and the image is drawn around the origin, so it turns and scales about its own
    // middle.
    painter.translate(centre.x(), centre.y() + pose.offsetY);
    painter.rotate(pose.rotation);
    painter.scale(pose.scale, pose.scale);
    painter.drawImage(QRectF(-7, -7, 14, 14),
                      SymbolImages::image(QStringLiteral("arrowshape.up.fill"), 14, palette().color(QPalette::Highlight)));
    painter.restore();

    painter.setFont(titleFont());
    painter.setPen(primary);
    painter.drawText(titleRect(width()), Qt::TextWordWrap, title());

    QColor secondary = primary;
    secondary.setAlphaF(0.35);
    if (isGearButtonShown()) {
        painter.drawImage(gearButtonRect().adjusted(1, 1, -1, -1),
                          SymbolImages::image(QStringLiteral("gear"), kGearSize - 2, primary));
    }
    painter.drawImage(closeButtonRect(), SymbolImages::image(QStringLiteral("xmark.circle.fill"), kCloseSize, secondary));
}

void PermissionFlowPanelView::mousePressEvent(QMouseEvent* event) {
    // The panel has brought the settings application forward already; the
    // header's buttons answer the left button only.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    if (closeButtonRect().contains(point)) {
        if (controller_) {
            controller_->closePanel(true);
        }
        return;
    }
    // The pane is needed to build the settings address; without one a click on the gear does
    // nothing.
    if (isGearButtonShown() && gearButtonRect().contains(point) && controller_ && controller_->currentPane()) {
        DesktopSettings::open(PermissionFlowPanes::settingsURL(*controller_->currentPane()));
        // Opening the settings may bring their window forward, so the panel is ordered to the
        // front afterwards.
        if (FloatingDropPanel* panel = controller_->panel()) {
            panel->orderFront();
        }
    }
}
