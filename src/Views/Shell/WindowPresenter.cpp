#include "Views/Shell/WindowPresenter.h"

#include "Platform/Windows/DisplayServer.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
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

// The frame the window manager last gave one of our windows: the best guess
// for a window it has not framed yet.
std::optional<QMargins>& lastKnownExtents() {
    static std::optional<QMargins> extents;
    return extents;
}

// The screen the user works on: the one that holds the panel while it is
// shown, else the one under the pointer.
QScreen* workingScreen() {
    if (Services* services = Services::shared(); services && services->mainWindowManager) {
        if (QScreen* screen = services->mainWindowManager->shownScreen()) {
            return screen;
        }
    }
    return QGuiApplication::screenAt(QCursor::pos());
}

// Places one window on the screen the user works on each time it opens, and
// keeps its whole frame inside that screen's usable area: on every opening,
// and again when the window manager tells the frame it puts around the window
// (a first opening is shown before the frame is known).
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
            // A window given back by the window manager (restored from an
            // icon) stays where it was.
            if (!event->spontaneous()) {
                open();
            }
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

    // An opening: the window goes to the screen the user works on (a window
    // of another one: beside that one), with the size it wants where that
    // screen has room for it.
    void open() {
        // The answer arrives as a change of the frame, and fits again then.
        readExtents();
        if (QWindow* handle = window_->windowHandle(); handle && !extents_) {
            DisplayServer::requestFrameExtents(handle);
        }
        // The window's own size, or the one the user gave it since the last fit.
        if (!fittedSize_ || window_->size() != *fittedSize_) {
            wantedSize_ = window_->size();
        }
        QScreen* screen = openingScreen();
        if (!screen) {
            return;
        }
        screen_ = screen;
        const QRect available = DisplayServer::usableArea(screen);
        const QMargins margins = frame();
        // A window that was open before and still stands wholly on this
        // screen keeps its place; any other is placed anew.
        const QRect after = outerFrame(QRect(window_->geometry().topLeft(), sizeFor(available, margins)), margins);
        const bool keepsPlace = shown_ && available.contains(after);
        shown_ = true;
        // Until the window manager has framed the window it may still put it
        // where it likes (openbox does on a first mapping); nobody else can
        // have moved it by then.
        framePending_ = !extents_;
        fit(available, keepsPlace ? Placement::inside : Placement::anew, *wantedSize_);
    }

    QScreen* openingScreen() const {
        if (const QWidget* parent = window_->parentWidget()) {
            const QRect anchor = parent->window()->frameGeometry();
            if (QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
                return screen;
            }
            return parent->screen();
        }
        if (QScreen* screen = workingScreen()) {
            return screen;
        }
        return window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    }

    void refitOnNewFrame() {
        if (!window_->isVisible() || (!framePending_ && frame() == fittedFrame_)) {
            return;
        }
        // A window still where it was put is put there again with its real
        // frame; one the user moved is only kept inside the screen it is on.
        const bool untouched = framePending_ || (placedGeometry_ && window_->geometry() == *placedGeometry_);
        if (extents_) {
            framePending_ = false;
        }
        QScreen* screen = untouched && screen_ ? screen_.data() : nullptr;
        if (!screen) {
            screen = QGuiApplication::screenAt(window_->geometry().center());
        }
        if (!screen) {
            screen = window_->screen();
        }
        if (!screen) {
            return;
        }
        fit(DisplayServer::usableArea(screen), untouched ? Placement::anew : Placement::inside, window_->size());
    }

    // Read from the X server on an opening and when the window manager
    // changes them, never on a move or resize.
    void readExtents() {
        QWindow* handle = window_->windowHandle();
        extents_ = handle ? DisplayServer::frameExtents(handle) : std::nullopt;
        if (extents_) {
            lastKnownExtents() = extents_;
        }
    }

    // What the window manager says of the frame, else what Qt has seen of
    // it, else what the window manager gave our last window.
    QMargins frame() const {
        if (extents_) {
            return *extents_;
        }
        const QRect outer = window_->frameGeometry();
        const QRect inner = window_->geometry();
        const QMargins seen(inner.x() - outer.x(), inner.y() - outer.y(),
                            outer.x() + outer.width() - inner.x() - inner.width(),
                            outer.y() + outer.height() - inner.y() - inner.height());
        return seen.isNull() && lastKnownExtents() ? *lastKnownExtents() : seen;
    }

    static QRect outerFrame(const QRect& inner, const QMargins& margins) { return inner.marginsAdded(margins); }

    QSize sizeFor(const QRect& available, const QMargins& margins) const {
        const QSize room = fittedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), available, margins);
        return wantedSize_.value_or(window_->size()).boundedTo(room);
    }

    enum class Placement {
        anew,    // centred on the area (a window of another: on that one)
        inside,  // where it is, moved only as far as needed to be inside
    };

    void fit(const QRect& available, Placement placement, const QSize& wanted) {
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
        const QSize size = wanted.boundedTo(room).expandedTo(minimum);
        if (size != window_->size()) {
            window_->resize(size);
        }
        fittedSize_ = window_->size();
        // Placed by its inner frame: Qt may not know the window manager's
        // frame yet, and would put the title bar where the inner frame should go.
        QRect outer = outerFrame(QRect(window_->geometry().topLeft(), fittedSize_.value()), margins);
        if (placement == Placement::anew) {
            const QWidget* parent = window_->parentWidget();
            const QRect anchor = parent ? parent->window()->frameGeometry() : available;
            outer.moveTo(anchor.x() + (anchor.width() - outer.width()) / 2,
                         anchor.y() + (anchor.height() - outer.height()) / 2);
        } else if (available.contains(outer)) {
            return;
        }
        const int x = std::max(available.x(), std::min(outer.x(), available.x() + available.width() - outer.width()));
        const int y = std::max(available.y(), std::min(outer.y(), available.y() + available.height() - outer.height()));
        const QRect inner(QPoint(x + margins.left(), y + margins.top()), *fittedSize_);
        window_->setGeometry(inner);
        placedGeometry_ = inner;
    }

    QWidget* window_;
    QPointer<QScreen> screen_;
    bool shown_ = false;
    bool framePending_ = false;
    std::optional<QSize> wantedSize_;
    std::optional<QSize> fittedSize_;
    std::optional<QRect> placedGeometry_;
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
