#include "Views/Shell/WindowPresenter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace WindowPresenter {

namespace {
void bringToFront(QWidget* window) {
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// Fits one window into its screen's available area on every show, and again
// when the window manager's frame arrives (the first fit cannot know it).
class ScreenFit : public QObject {
public:
    explicit ScreenFit(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("WindowScreenFit"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            fit();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Only a new frame fits again, so a move or size of the user's stays as it is.
            if (window_->isVisible() && frame() != fittedFrame_) {
                fit();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins frame() const {
        const QRect outer = window_->frameGeometry();
        const QRect inner = window_->geometry();
        return QMargins(inner.x() - outer.x(), inner.y() - outer.y(),
                        outer.x() + outer.width() - inner.x() - inner.width(),
                        outer.y() + outer.height() - inner.y() - inner.height());
    }

    void fit() {
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (!screen) {
            return;
        }
        const QRect available = screen->availableGeometry();
        const QMargins margins = frame();
        fittedFrame_ = margins;
        const QSize room = fittedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), available, margins);
        // The window's own minimum (its layout's, or its fixed size) while
        // nothing here has changed it; lowered only where the screen is smaller.
        if (!loweredMinimum_ || window_->minimumSize() != *loweredMinimum_) {
            wantedMinimum_ = window_->minimumSize();
        }
        const QSize minimum = wantedMinimum_->boundedTo(room);
        if (minimum != window_->minimumSize()) {
            window_->setMinimumSize(minimum);
        }
        loweredMinimum_ = window_->minimumSize();
        const QSize size = window_->size().boundedTo(room).expandedTo(minimum);
        if (size != window_->size()) {
            window_->resize(size);
        }
        // A window up on the screen that sticks out of the area is moved inside it.
        const QRect outer(window_->pos(), size.grownBy(margins));
        if (window_->isVisible() && !available.contains(outer)) {
            const int x = std::max(available.x(), std::min(outer.x(), available.x() + available.width() - outer.width()));
            const int y =
                std::max(available.y(), std::min(outer.y(), available.y() + available.height() - outer.height()));
            window_->move(x, y);
        }
    }

    QWidget* window_;
    std::optional<QSize> wantedMinimum_;
    std::optional<QSize> loweredMinimum_;
    QMargins fittedFrame_;
};
}  // namespace

QWidget* findWindow(const QString& id) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isWindow() && !id.isEmpty() && window->objectName() == id) {
            return window;
        }
    }
    return nullptr;
}

void showWindow(const QString& id, const std::function<void()>& openWindow) {
    if (QWidget* window = findWindow(id)) {
        bringToFront(window);
        return;
    }
    if (openWindow) {
        openWindow();
    }
    // Once the opening is done, front whatever window it made.
    QTimer::singleShot(0, qApp, [id] {
        if (QWidget* window = findWindow(id)) {
            bringToFront(window);
        }
    });
}

void fitToScreen(QWidget* window) {
    if (!window || window->findChild<QObject*>(QStringLiteral("WindowScreenFit"), Qt::FindDirectChildrenOnly)) {
        return;
    }
    new ScreenFit(window);
}

QSize fittedSize(const QSize& wanted, const QRect& available, const QMargins& frame) {
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    return QSize(std::max(0, std::min(wanted.width(), width)), std::max(0, std::min(wanted.height(), height)));
}

}  // namespace WindowPresenter
