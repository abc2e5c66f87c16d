#include "Platform/Tray/X11TrayPanel.h"

#include "Platform/Tray/PanelColor.h"
#include "Platform/Tray/TrayBarWindows.h"
#include "Platform/Tray/TrayColorsProperty.h"
#include "Platform/Tray/TrayItemGeometry.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>

#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace {
// After a change of the item or the tray: how long until each reading of
// the panel's colours, counted from the one before.
constexpr int kBackgroundReadDelaysMs[] = {100, 900, 2000};
// After the bar repaints: how long to wait for it to finish before reading.
constexpr int kRepaintSettleMs = 500;

// The X window that shows our tray item, none where no tray embeds it.
xcb_window_t itemWindow() {
    const QList<QWidget*> windows = TrayItemGeometry::itemWindows();
    return windows.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(windows.first()->winId());
}

bool isItemWindow(xcb_window_t window) {
    const QWidget* widget = QWidget::find(WId(window));
    return widget && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

const xcb_screen_t* trayRootScreen(xcb_connection_t* c, xcb_window_t root) {
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root) {
            return it.data;
        }
    }
    return nullptr;
}

// The screen's pixels in `area` as the X server shows them. Only the usual
// true-colour layout of 24 bits in 32 (8 bits a channel, red highest) is read.
QImage screenPixels(xcb_connection_t* c, const xcb_screen_t* screen, const QRect& area) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool sameByteOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                               (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    const xcb_visualtype_t* visual = nullptr;
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && !visual;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t it = xcb_depth_visuals_iterator(depths.data); it.rem; xcb_visualtype_next(&it)) {
            if (it.data->visual_id == screen->root_visual) {
                visual = it.data;
                break;
            }
        }
    }
    if (!sameByteOrder || !visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff) {
        return {};
    }
    auto* reply = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(area.x()),
                                                    int16_t(area.y()), uint16_t(area.width()),
                                                    uint16_t(area.height()), ~0u),
                                      nullptr);
    if (!reply) {
        return {};
    }
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    if ((reply->depth == 24 || reply->depth == 32) &&
        length == area.width() * area.height() * 4) {
        image = QImage(area.size(), QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(reply);
        for (int y = 0; y < area.height(); ++y) {
            std::memcpy(image.scanLine(y), data + y * area.width() * 4, size_t(area.width()) * 4);
        }
    }
    free(reply);
    return image;
}
}  // namespace

// Hears, among the events of Qt's own connection, that the window of our
// tray item was taken into a tray, moved or shown.
class X11TrayPanel::ItemEvents : public QAbstractNativeEventFilter {
public:
    explicit ItemEvents(X11TrayPanel* panel) : panel_(panel) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        default:
            return false;
        }
        if (isItemWindow(window)) {
            QMetaObject::invokeMethod(
                panel_, [panel = QPointer<X11TrayPanel>(panel_)] {
                    if (panel) {
                        panel->readBackgroundSoon();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    X11TrayPanel* panel_;
};

X11TrayPanel::X11TrayPanel() {
    backgroundTimer_.setSingleShot(true);
    connect(&backgroundTimer_, &QTimer::timeout, this, [this] {
        readBackground();
        ++backgroundReads_;
        if (backgroundReads_ < int(std::size(kBackgroundReadDelaysMs))) {
            backgroundTimer_.start(kBackgroundReadDelaysMs[backgroundReads_]);
        }
    });
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, &X11TrayPanel::readBackground);
    if (!connection_.isValid()) {
        return;
    }
    xcb_connection_t* c = connection_.raw();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (damage && damage->present) {
        free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    }
    selection_ = connection_.atom("_NET_SYSTEM_TRAY_S" +
                                  QByteArray::number(XcbConnection::screenNumberOf(c, connection_.root())));
    colors_ = connection_.atom("_NET_SYSTEM_TRAY_COLORS");
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present && selection_ != XCB_ATOM_NONE) {
        free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        // Asked before the owner is read, so no change falls between the two.
        xcb_xfixes_select_selection_input(c, connection_.root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        selectionNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &X11TrayPanel::readEvents);
    itemEvents_ = std::make_unique<ItemEvents>(this);
    QCoreApplication::instance()->installNativeEventFilter(itemEvents_.get());
    readManager();
    xcb_flush(c);
}

// The filter takes itself out of the event dispatcher as it goes.
X11TrayPanel::~X11TrayPanel() = default;

void X11TrayPanel::readEvents() {
    xcb_connection_t* c = connection_.raw();
    if (!c || !notifier_) {
        return;
    }
    // Reading the manager anew waits for replies, and events that come
    // meanwhile wait in the connection's queue: they are taken in turn.
    for (;;) {
        bool managerChanged = false;
        bool colorsChanged = false;
        bool coverChanged = false;
        bool repainted = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (damageNotify_ && type == damageNotify_) {
                repainted = true;
            } else if (type == XCB_UNMAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                // Selected on the windows that lay over the bar alone.
                coverChanged = true;
                if (type == XCB_DESTROY_NOTIFY) {
                    // Its number may be given to a window that lies there
                    // next, which is to be watched anew.
                    covers_.removeAll(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                }
            } else if (selectionNotify_ && type == selectionNotify_) {
                const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
                managerChanged = managerChanged || notify->selection == selection_;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                colorsChanged = colorsChanged || (notify->window == manager_ && notify->atom == colors_);
            }
            free(event);  // errors (a manager window already gone) need nothing
        }
        if (repainted && !repaintTimer_.isActive()) {
            repaintTimer_.start(kRepaintSettleMs);
        }
        if (coverChanged) {
            readBackgroundSoon();
        }
        if (managerChanged) {
            readManager();
        } else if (colorsChanged) {
            readHostInk();
        } else {
            break;
        }
    }
    xcb_flush(c);
    if (xcb_connection_has_error(c)) {
        notifier_.reset();
    }
}

void X11TrayPanel::readManager() {
    xcb_connection_t* c = connection_.raw();
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection_), nullptr);
    const xcb_window_t manager = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    free(owner);
    // Asked again though the window has the number of the one before: a
    // tray started anew in the place of one that quit may be given the same
    // numbers, and its windows are new ones that we asked nothing of.
    manager_ = manager;
    if (manager != XCB_WINDOW_NONE) {
        // Told of its colours as they change; asked before they are read.
        const uint32_t mask = eventsWanted(manager);
        xcb_change_window_attributes(c, manager, XCB_CW_EVENT_MASK, &mask);
    }
    // For the same reason its bar's repaints are asked for anew.
    repainted_ = XCB_WINDOW_NONE;
    readHostInk();
    // The new tray takes our item in and paints itself around it.
    readBackgroundSoon();
}

void X11TrayPanel::readHostInk() {
    TrayPanelLook look = look_;
    look.hostInk.reset();
    if (manager_ != XCB_WINDOW_NONE && colors_ != XCB_ATOM_NONE) {
        xcb_connection_t* c = connection_.raw();
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, manager_, colors_, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        if (reply) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            // A longer value than was read is no set of colours either.
            if (reply->bytes_after == 0) {
                look.hostInk = TrayColorsProperty::normalColor(reply->type, reply->format, value);
            }
            free(reply);
        }
    }
    setLook(look);
}

void X11TrayPanel::readBackgroundSoon() {
    if (!connection_.isValid()) {
        return;
    }
    backgroundReads_ = 0;
    backgroundTimer_.start(kBackgroundReadDelaysMs[0]);
}

void X11TrayPanel::readBackground() {
    TrayPanelLook look = look_;
    look.background.clear();
    xcb_connection_t* c = connection_.raw();
    const xcb_window_t root = connection_.root();
    const xcb_screen_t* screen = trayRootScreen(c, root);
    // The bar: where a tray embeds our item, near the item; where the host
    // draws the item itself, where it draws its items.
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    QRect barPlace;  // of the top-level window that shows the bar
    QRect area;
    QRect itemPlace;
    const xcb_window_t item = itemWindow();
    const xcb_window_t dock =
        item != XCB_WINDOW_NONE ? TrayBarWindows::topLevelAbove(c, item, root) : xcb_window_t(XCB_WINDOW_NONE);
    if (dock != XCB_WINDOW_NONE) {
        itemPlace = TrayBarWindows::placeOnRoot(c, item, root);
        // Near the item: a long panel shows other things further along.
        const int reach = std::max(itemPlace.width(), itemPlace.height());
        if (!itemPlace.isEmpty()) {
            topLevel = dock;
            barPlace = TrayBarWindows::placeOnRoot(c, dock, root);
            area = itemPlace.adjusted(-reach, -reach, reach, reach).intersected(barPlace);
        }
    } else if (const std::optional<TrayBarWindows::HostArea> host = TrayBarWindows::hostArea(c, root, manager_)) {
        topLevel = host->topLevel;
        barPlace = TrayBarWindows::placeOnRoot(c, topLevel, root);
        area = host->area;
    }
    // A bar lying along the top or bottom edge is wider than high, one
    // standing along a side higher than wide; its colours change, if at
    // all, across it.
    const Qt::Orientation along = barPlace.width() >= barPlace.height() ? Qt::Horizontal : Qt::Vertical;
    if (screen) {
        area = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    }
    followRepaints(topLevel);
    // What lies over the bar (our own panel, a menu, another window) shows
    // nothing of it; once such a window goes, the bar is read again.
    QRegion bar = QRegion(area) - itemPlace;
    QList<xcb_window_t> covers;
    if (topLevel != XCB_WINDOW_NONE && !area.isEmpty()) {
        for (const TrayBarWindows::Cover& cover : TrayBarWindows::coversOver(c, root, topLevel, area)) {
            bar -= cover.place;
            covers.append(cover.window);
        }
    }
    watchCovers(covers);
    if (topLevel != XCB_WINDOW_NONE && screen && !bar.isEmpty()) {
        const QImage pixels = screenPixels(c, screen, area);
        if (!pixels.isNull()) {
            look.background = PanelColor::within(pixels, bar.translated(-area.topLeft()), along);
        }
    }
    setLook(look);
    // Events that came in with the replies wait in the connection's queue.
    QMetaObject::invokeMethod(this, &X11TrayPanel::readEvents, Qt::QueuedConnection);
}

void X11TrayPanel::followRepaints(xcb_window_t topLevel) {
    xcb_connection_t* c = connection_.raw();
    if (!damageNotify_) {
        return;
    }
    if (topLevel != repainted_) {
        if (damage_) {
            xcb_damage_destroy(c, damage_);  // gone already with its window: an error, which is dropped
            damage_ = 0;
        }
        repainted_ = topLevel;
        if (topLevel != XCB_WINDOW_NONE) {
            // One event once it has repainted anything, then none until the
            // damage is taken away: repaints reach us once a read at most.
            damage_ = xcb_generate_id(c);
            xcb_damage_create(c, damage_, topLevel, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        }
    }
    if (damage_) {
        xcb_damage_subtract(c, damage_, XCB_NONE, XCB_NONE);
    }
}

void X11TrayPanel::watchCovers(const QList<xcb_window_t>& covers) {
    xcb_connection_t* c = connection_.raw();
    const QList<xcb_window_t> before = std::exchange(covers_, covers);
    for (xcb_window_t window : before) {
        if (!covers_.contains(window)) {
            const uint32_t mask = eventsWanted(window);
            xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        }
    }
    for (xcb_window_t window : covers) {
        if (!before.contains(window)) {
            const uint32_t mask = eventsWanted(window);
            xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        }
    }
}

uint32_t X11TrayPanel::eventsWanted(xcb_window_t window) const {
    return (window == manager_ ? uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE) : 0u) |
           (covers_.contains(window) ? uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY) : 0u);
}

void X11TrayPanel::setLook(const TrayPanelLook& look) {
    if (look == look_) {
        return;
    }
    look_ = look;
    Q_EMIT lookChanged();
}
