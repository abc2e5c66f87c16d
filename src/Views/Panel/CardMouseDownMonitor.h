#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// An invisible, click-transparent view that reports left clicks (with their
// click count) and right clicks landing on it, while letting every click
// through to the views below. The monitor watches the application's mouse
// presses; it never consumes or alters one.
class CardMouseDownMonitor : public QObject {
    Q_OBJECT
public:
    // The view the monitor reports for; clicks pass through it.
    class PassthroughView : public QWidget {
    public:
        explicit PassthroughView(QWidget* parent = nullptr) : QWidget(parent) {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
        }
    };

    CardMouseDownMonitor(std::function<void(int clickCount)> onLeftMouseDown, std::function<void()> onRightMouseDown,
                         QObject* parent = nullptr);
    ~CardMouseDownMonitor() override;

    // Creates the view in `parent` and installs the monitor.
    PassthroughView* makeView(QWidget* parent);
    // Takes the latest callbacks; never installs a second monitor.
    void update(std::function<void(int clickCount)> onLeftMouseDown, std::function<void()> onRightMouseDown);
    // Removes the monitor and forgets the view.
    void dismantle();

    bool isInstalled() const { return m_installed; }
    PassthroughView* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installMonitorIfNeeded();
    bool isEventInsideView(QObject* receiver, const class QMouseEvent& event) const;

    QPointer<PassthroughView> m_view;
    std::function<void(int)> m_onLeftMouseDown;
    std::function<void()> m_onRightMouseDown;
    bool m_installed = false;
    // The last press seen, to tell its copies sent to parent widgets.
    QPointer<QWidget> m_lastReceiver;
    int m_lastType = 0;
    int m_lastButton = 0;
    QPointF m_lastGlobalPosition;
    quint64 m_lastTimestamp = 0;
    // Click counting of left presses.
    QElapsedTimer m_clock;
    qint64 m_lastLeftPress = 0;
    QPointF m_lastLeftPosition;
    int m_leftClickCount = 0;
};
