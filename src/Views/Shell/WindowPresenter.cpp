#include "Views/Shell/WindowPresenter.h"

#include "Platform/Windows/DisplayServer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// Fits one window into its screen's work area, its frame included, on every
// show, and again when the window manager tells the frame it puts around the
// window (a first opening is shown before the frame is known).
class ScreenFit : public QObject, private QAbstractNativeEventFilter {
public:
    explicit ScreenFit(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("WindowScreenFit"));
        window->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ScreenFit() override {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Show:
            // The answer arrives as a change of the frame, and fits again then.
            readExtents();
            if (QWindow* handle = window_->windowHandle(); handle && !extents_) {
                DisplayServer::requestFrameExtents(handle);
            }
            fit();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Only a new frame fits again, so a move or size of the user's stays as it is.
            refitOnNewFrame();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // Every event of the program passes here: a hidden window looks no further.
        if (!window_->isVisible() || eventType != "xcb_generic_event_t" ||
            !DisplayServer::isFrameExtentsChange(message, window_->internalWinId())) {
            return false;
        }
        // After the event has been handled; the fit moves the window.
        QPointer<ScreenFit> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->readExtents();
                self->refitOnNewFrame();
            }
        });
        return false;
    }

    void refitOnNewFrame() {
        if (window_->isVisible() && frame() != fittedFrame_) {
            fit();
        }
    }

    // Read from the X server on a show and when the window manager changes
    // them, never on a move or resize.
    void readExtents() {
        QWindow* handle = window_->windowHandle();
        extents_ = handle ? DisplayServer::frameExtents(handle) : std::nullopt;
    }

    // What the window manager says of the frame, else what Qt has seen of it.
    QMargins frame() const {
        if (extents_) {
            return *extents_;
        }
        const QRect outer = window_->frameGeometry();
        const QRect inner = window_->geometry();
        return QMargins(inner.x() - outer.x(), inner.y() - outer.y(),
                        outer.x() + outer.width() - inner.x() - inner.width(),
                        outer.y() + outer.height() - inner.y() - inner.height());
    }

    static QRect workArea(QScreen* screen) {
        if (const std::optional<QRect> area = DisplayServer::workArea(screen)) {
            return *area;
        }
        return screen->availableGeometry();
    }

    void fit() {
        QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (!screen) {
            return;
        }
        const QRect available = workArea(screen);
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
        // A window up on the screen that sticks out of the area is moved
        // inside it. Placed by its inner frame: Qt may not know the window
        // manager's frame yet, and would put the title bar where the inner
        // frame should go.
        const QRect inner = window_->geometry();
        const QRect outer(inner.topLeft() - QPoint(margins.left(), margins.top()), size.grownBy(margins));
        if (window_->isVisible() && !available.contains(outer)) {
            const int x = std::max(available.x(), std::min(outer.x(), available.x() + available.width() - outer.width()));
            const int y =
                std::max(available.y(), std::min(outer.y(), available.y() + available.height() - outer.height()));
            window_->setGeometry(QRect(QPoint(x + margins.left(), y + margins.top()), size));
        }
    }

    QWidget* window_;
    std::optional<QSize> wantedMinimum_;
    std::optional<QSize> loweredMinimum_;
    QMargins fittedFrame_;
    std::optional<QMargins> extents_;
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
