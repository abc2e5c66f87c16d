#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class PermissionFlowController;

// What the floating panel shows: a moving arrow, the title and two buttons
// (open the settings pane again while the settings application can be
// reached and is not in front; close the flow).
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

    // The arrow's tilt (degrees) and lift (px, up is negative) at animation
    // phase `phase` in 0...1 between the two end states.
    struct ArrowPose {
        double rotation;
        double offsetY;
    };
    static ArrowPose arrowPose(double phase);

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
    std::optional<QString> localeIdentifier_;
    QTimer arrowTimer_;
    QElapsedTimer arrowClock_;
};
