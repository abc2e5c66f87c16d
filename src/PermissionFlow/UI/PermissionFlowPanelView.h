#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppDragItemView;
class PermissionFlowController;

// What the floating panel shows: a header with a moving arrow, the title and
// two buttons (open the settings pane again while the settings application
// can be reached and is not in front; close the flow), and under it the card
// of the application to drag, when there is one.
class PermissionFlowPanelView : public QWidget {
    Q_OBJECT

public:
    explicit PermissionFlowPanelView(PermissionFlowController* controller, QWidget* parent = nullptr);

    void setLocaleIdentifier(const std::optional<QString>& identifier);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The header's hit areas, for tests and the painter.
    QRect closeButtonRect() const;
    QRect gearButtonRect() const;
    bool isGearButtonShown() const;
    AppDragItemView* card() const { return card_; }

    // The arrow's tilt (degrees), lift (px, up is negative) and scale at
    // animation phase `phase` in 0...1 between the two end states: it swings
    // while nothing is dragged and stands straight and pulses while a card is.
    struct ArrowPose {
        double rotation;
        double offsetY;
        double scale;
    };
    static ArrowPose arrowPose(bool dragging, double phase);
    // The arrow's pose `seconds` after it began its current movement.
    static ArrowPose arrowPoseAt(bool dragging, double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QString title() const;
    int headerHeight(int width) const;
    QRect titleRect(int width) const;

    QPointer<PermissionFlowController> controller_;
    AppDragItemView* card_ = nullptr;
    std::optional<QString> localeIdentifier_;
    QTimer arrowTimer_;
    QElapsedTimer arrowClock_;
    bool wasDragging_ = false;
};
