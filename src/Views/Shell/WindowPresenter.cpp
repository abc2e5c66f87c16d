#include "Views/Shell/WindowPresenter.h"

#include "Platform/Windows/DisplayServer.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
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
// for a window it has not framed yet. Only sound extents get here.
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

// A rectangle's side and the start of a centred length, in a range where
// no X value can overflow.
int centredStart(int from, int room, int length) { return int(qint64(from) + (qint64(room) - length) / 2); }
int keptWithin(int start, int from, int room, int length) {
    return int(std::max<qint64>(from, std::min<qint64>(start, qint64(from) + room - length)));
}

// The frame Qt has seen around `window`, where it is sound. On X11 Qt takes
// it from the same property that another client may fill with anything, so
// it is read side by side in 64 bits, never as a width or height.
QMargins soundQtFrame(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const auto side = [](qint64 a, qint64 b) { return int(std::clamp<qint64>(a - b, INT_MIN, INT_MAX)); };
    const QMargins seen(side(inner.left(), outer.left()), side(inner.top(), outer.top()),
                        side(outer.right(), inner.right()), side(outer.bottom(), inner.bottom()));
    const QScreen* screen = window->screen();
    return screen && DisplayServer::isSoundFrame(seen, screen->geometry().size()) ? seen : QMargins();
}

// The whole frame of another of our windows, as far as it is known soundly.
QRect soundFrameGeometry(const QWidget* window) { return window->geometry().marginsAdded(soundQtFrame(window)); }

// Places one window on the screen the user works on each time it opens, and
// keeps its whole frame inside that screen's usable area: on every opening,
// and again when the window manager tells the frame it puts around the window
// (a first opening is shown before the frame is known).
//
// An opening is the window manager's until it has framed and placed the
// window: whatever Qt reports of it meanwhile (the frame's corner right after
// reparenting, the window manager's own placement of a window it maps for the
// first time) puts it back where the opening put it. The window is framed
// once it is shown on the screen (exposed): a window manager shows a window
// only once it has put it in its frame (or in none, where it keeps none) and
// placed it, and all it did before reaches us before the exposure. Whether it
// has said its frame extents by then does not matter: openbox has, twm and
// dwm keep none, others set them only later or list them and never set them,
// and another client may have written any values there. From
// then on a move or size is the user's and stays, save one to where the
// opening had put the window before (the window manager carrying out an
// earlier request of ours late); only a new frame fits again. The frame is
// the window's own: what the window manager says of it where sound, else the
// frame it stands in; another window's stands in only until then.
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
        if (watched == handle_ && handle_) {
            if (event->type() == QEvent::Expose && handle_->isExposed() && opening_ && window_->isVisible()) {
                // After every geometry Qt had heard of before: they arrive in order.
                framed();
            }
            return false;
        }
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
        case QEvent::Hide:
            // Where it stood: the window manager may move a window it gives
            // up (openbox does, by its frame), and that is nobody's move.
            closedAt_ = window_->geometry().topLeft();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // What the fit itself does is no news to it.
            if (fitting_) {
                break;
            }
            if (opening_ || isLateEcho()) {
                placeAsOpened();
            } else {
                // Only a new frame fits again, so a move or size of the user's stays as it is.
                refitOnNewFrame();
            }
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
                if (self->opening_) {
                    self->placeAsOpened();
                } else {
                    self->refitOnNewFrame();
                }
            }
        });
        return false;
    }

    // An opening: the window goes to the screen the user works on (a window
    // of another one: beside that one), with the size it wants where that
    // screen has room for it.
    void open() {
        watchExposure();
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
        opening_ = true;
        movedByUser_ = false;
        earlierPlacements_.clear();
        const QRect available = DisplayServer::usableArea(screen);
        const QMargins margins = frame();
        // A window that was open before and still stands wholly on this
        // screen keeps its place; any other is placed anew.
        openedAt_ = closedAt_.value_or(window_->geometry().topLeft());
        closedAt_.reset();
        const QRect after = outerFrame(QRect(openedAt_, sizeFor(available, margins)), margins);
        placement_ = shown_ && available.contains(after) ? Placement::inside : Placement::anew;
        shown_ = true;
        fit(available, placement_, openedAt_, *wantedSize_);
    }

    // Whether the window, framed by now, stands where this opening put it
    // before it last placed it: the window manager carrying out one of our
    // own earlier requests late (openbox may, after it has shown the
    // window), not a move of the user's. Once the user has moved it, nothing is.
    bool isLateEcho() {
        if (movedByUser_ || !placedGeometry_ || window_->geometry() == *placedGeometry_) {
            return false;
        }
        if (earlierPlacements_.contains(window_->geometry())) {
            return true;
        }
        movedByUser_ = true;
        return false;
    }

    // Qt draws on the window's own platform window: its exposure tells that
    // the window manager has framed and shown it.
    void watchExposure() {
        QWindow* handle = window_->windowHandle();
        if (handle == handle_) {
            return;
        }
        if (handle_) {
            handle_->removeEventFilter(this);
        }
        handle_ = handle;
        if (handle) {
            handle->installEventFilter(this);
        }
    }

    // The window manager has framed the window and shown it: it goes where
    // the opening put it, with the frame it really has, once more (none
    // where it stands in none: no other frame stands in from now on).
    // Extents said later, where sound, fit it again (refitOnNewFrame).
    void framed() {
        readExtents();
        opening_ = false;
        placeAsOpened();
    }

    // During an opening: placed as the opening placed it, with the frame known by now.
    void placeAsOpened() {
        if (!window_->isVisible() || !screen_) {
            return;
        }
        fit(DisplayServer::usableArea(screen_), placement_, openedAt_, wantedSize_.value_or(window_->size()));
    }

    QScreen* openingScreen() const {
        if (const QWidget* parent = window_->parentWidget()) {
            const QRect anchor = soundFrameGeometry(parent->window());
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
        if (!window_->isVisible() || frame() == fittedFrame_) {
            return;
        }
        // A window still where it was put is put there again with its real
        // frame; one the user moved is only kept inside the screen it is on.
        const bool untouched = !movedByUser_ && placedGeometry_ && window_->geometry() == *placedGeometry_;
        if (untouched && screen_) {
            placeAsOpened();
            return;
        }
        QScreen* screen = QGuiApplication::screenAt(window_->geometry().center());
        if (!screen) {
            screen = window_->screen();
        }
        if (!screen) {
            return;
        }
        fit(DisplayServer::usableArea(screen), Placement::inside, window_->geometry().topLeft(), window_->size());
    }

    // Read from the X server on an opening, once the window is framed and
    // when the window manager changes them, never on a move or resize.
    void readExtents() {
        QWindow* handle = window_->windowHandle();
        extents_ = handle ? DisplayServer::frameExtents(handle) : std::nullopt;
        seenFrame_ = handle ? DisplayServer::frameAround(handle) : std::nullopt;
        if (extents_) {
            ownExtents_ = extents_;
            lastKnownExtents() = extents_;
        }
    }

    // What the window manager says of the frame, else the frame the window
    // stands in, else what Qt has seen of it (the only word off X11). Until
    // the window is framed, what it had before or what the window manager
    // gave our last window stands in for no frame.
    QMargins frame() const {
        if (extents_) {
            return *extents_;
        }
        if (seenFrame_) {
            return *seenFrame_;
        }
        if (const QMargins seen = qtFrame(); !seen.isNull()) {
            return seen;
        }
        if (opening_) {
            if (ownExtents_) {
                return *ownExtents_;
            }
            if (lastKnownExtents()) {
                return *lastKnownExtents();
            }
        }
        return {};
    }

    QMargins qtFrame() const { return soundQtFrame(window_); }

    static QRect outerFrame(const QRect& inner, const QMargins& margins) { return inner.marginsAdded(margins); }

    QSize sizeFor(const QRect& available, const QMargins& margins) const {
        const QSize room = fittedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), available, margins);
        return wantedSize_.value_or(window_->size()).boundedTo(room);
    }

    enum class Placement {
        anew,    // centred on the area (a window of another: on that one)
        inside,  // where it is, moved only as far as needed to be inside
    };

    // Sizes the window for the area and places its whole frame in it: anew,
    // or from its inner frame's corner at `from`.
    void fit(const QRect& available, Placement placement, const QPoint& from, const QSize& wanted) {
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
        fittedSize_ = wanted.boundedTo(room).expandedTo(minimum).boundedTo(window_->maximumSize());
        // Placed by its inner frame: Qt may not know the window manager's
        // frame yet, and would put the title bar where the inner frame should
        // go. The frame is sound here (smaller than the screen), the size at
        // most the area's.
        const int width = int(qint64(fittedSize_->width()) + margins.left() + margins.right());
        const int height = int(qint64(fittedSize_->height()) + margins.top() + margins.bottom());
        int x = int(qint64(from.x()) - margins.left());
        int y = int(qint64(from.y()) - margins.top());
        if (placement == Placement::anew) {
            const QWidget* parent = window_->parentWidget();
            const QRect anchor = parent ? soundFrameGeometry(parent->window()) : available;
            x = centredStart(anchor.x(), anchor.width(), width);
            y = centredStart(anchor.y(), anchor.height(), height);
        }
        x = keptWithin(x, available.x(), available.width(), width);
        y = keptWithin(y, available.y(), available.height(), height);
        const QRect inner(QPoint(int(qint64(x) + margins.left()), int(qint64(y) + margins.top())), *fittedSize_);
        // Size and place at once, on the platform window first: a size
        // alone goes out with the place Qt's platform window last heard of,
        // which may be one the window manager only passed through (the
        // corner of a frame not placed yet).
        QWindow* handle = window_->windowHandle();
        if (inner != window_->geometry() || (handle && handle->geometry() != inner)) {
            if (placedGeometry_ && *placedGeometry_ != inner && !earlierPlacements_.contains(*placedGeometry_)) {
                earlierPlacements_.append(*placedGeometry_);
            }
            const QScopedValueRollback<bool> fitting(fitting_, true);
            if (handle) {
                handle->setGeometry(inner);
            }
            window_->setGeometry(inner);
        }
        placedGeometry_ = inner;
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QPointer<QScreen> screen_;
    bool shown_ = false;
    // From an opening until the window manager has framed the window.
    bool opening_ = false;
    bool fitting_ = false;
    // Since the window was framed, the user has moved or sized it.
    bool movedByUser_ = false;
    // Where this opening put the window before where it put it last.
    QList<QRect> earlierPlacements_;
    Placement placement_ = Placement::anew;
    QPoint openedAt_;
    std::optional<QPoint> closedAt_;
    std::optional<QSize> wantedSize_;
    std::optional<QSize> fittedSize_;
    std::optional<QRect> placedGeometry_;
    std::optional<QSize> wantedMinimum_;
    std::optional<QSize> loweredMinimum_;
    QMargins fittedFrame_;
    std::optional<QMargins> extents_;
    std::optional<QMargins> seenFrame_;
    // The last sound extents the window manager gave this window.
    std::optional<QMargins> ownExtents_;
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
    // In 64 bits: the frame may hold any value another client set.
    const qint64 width = qint64(available.width()) - frame.left() - frame.right();
    const qint64 height = qint64(available.height()) - frame.top() - frame.bottom();
    return QSize(int(std::clamp<qint64>(std::min<qint64>(wanted.width(), width), 0, INT_MAX)),
                 int(std::clamp<qint64>(std::min<qint64>(wanted.height(), height), 0, INT_MAX)));
}

}  // namespace WindowPresenter
