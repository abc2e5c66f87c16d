#pragma once

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Workspace/XcbConnection.h"
#include "Platform/Workspace/XcbEventThread.h"

#include <QMutex>

#include <atomic>
#include <chrono>

// The CLIPBOARD selection of the X server.
//
// A thread of its own listens for XFixes selection-owner events on a private
// connection and counts them; that count is the change count, and the event
// names the window that took the selection. Reads convert the selection on a
// second private connection (INCR transfers included), so they can run off
// the main thread and never wait on Qt's event loop; content we wrote
// ourselves is answered from our own copy.
//
// Every conversion carries a fresh server time and a property of its own
// (taken in turn from a small set), and only the answer naming exactly that
// requestor, selection, target, property and time is taken: an owner that
// answers after we gave up cannot have its late answer read as the answer to
// a later request. A change of owner ends the wait for an answer at once:
// the content of the next owner is read while it still serves it, not after
// a slow or vanished owner's wait ran out. Answers above maximumAnswerSize
// are refused unread. Writes go through QClipboard,
// which then serves the selection to other clients.
//
// The reader's connection follows the owners of PRIMARY as well, to tell
// what the program that takes the clipboard holds selected as it takes it;
// PRIMARY is read only for that.
class X11Clipboard : public Clipboard {
public:
    // How long a read waits for an owner's answer, or for the next part of
    // a transfer in increments, before it gives up.
    static constexpr std::chrono::milliseconds defaultAnswerTimeout{3000};

    explicit X11Clipboard(std::chrono::milliseconds answerTimeout = defaultAnswerTimeout);
    ~X11Clipboard() override;

    bool isValid() const { return valid_; }

    qint64 changeCount() const override { return changeCount_; }
    // The owner events of the server count every change.
    bool reportsChanges() const override { return valid_; }
    QStringList types() override;
    std::optional<QByteArray> data(const QString& type) override;
    quint32 ownerWindow() const override { return owner_; }
    // The manager may take the clipboard through another window of its own
    // than the one that holds CLIPBOARD_MANAGER (xfsettingsd does): any
    // window of the client that holds it counts.
    bool ownerIsClipboardManager() override;
    // The active window (_NET_ACTIVE_WINDOW; without a window manager the
    // top-level window holding the input focus) when the owner's client made it.
    quint32 ownerWindowInFront() override;
    bool ownerMadeWindow(quint32 window) override;
    // Gone, or unmapped while its WM_STATE does not say it is minimised.
    bool windowClosed(quint32 window) override;
    // From the owner events on the reader's connection, which come in order
    // with the owner's answers: what the owner did before answering is seen.
    bool ownerTookPrimaryToo() override;
    // From the same owner events, as the reader's connection saw them when
    // the clipboard's owner took it.
    std::optional<PrimaryAtTake> primaryAtTake() override;
    std::optional<QByteArray> ownersPrimaryText() override;
    bool write(const ClipboardContent& content) override;

private:
    // On the watch thread: counts the owner changes waiting on the watcher's connection.
    void readOwnerEvents();
    bool ownedByUs(quint32 owner) const;
    // Whether two windows were made by the same client of the server.
    bool sameClient(quint32 a, quint32 b) const;
    // Under the reader's lock: the window in front, as ownerWindowInFront() tells it, of any client.
    xcb_window_t windowInFrontLocked();
    std::optional<ClipboardContent> ownContentIfOwner();
    // Reads `selection` (CLIPBOARD unless told) in `target`.
    std::optional<QByteArray> convert(xcb_atom_t target, xcb_atom_t selection = XCB_ATOM_NONE);
    // Whether an event on the reader's connection tells of a new owner of `selection`.
    bool isOwnerChange(xcb_generic_event_t* event, xcb_atom_t selection) const;
    // Under the reader's lock: follows who takes CLIPBOARD and PRIMARY, for
    // every event the reader's connection brings.
    void noteReaderEvent(xcb_generic_event_t* event);
    xcb_timestamp_t serverTime();

    XcbConnection watcher_;
    XcbConnection reader_;
    xcb_window_t watchWindow_ = 0;
    xcb_window_t readWindow_ = 0;
    uint8_t xfixesFirstEvent_ = 0;
    uint8_t readerXfixesFirstEvent_ = 0;
    bool valid_ = false;
    XcbEventThread watchThread_;

    std::atomic<qint64> changeCount_{0};
    std::atomic<quint32> owner_{0};
    quint32 ourIdBase_ = 0;
    quint32 ourIdMask_ = 0;
    quint32 clientIdMask_ = 0;  // the part of a resource id that a client picks
    unsigned requestSerial_ = 0;  // under the reader's lock
    // As the reader's connection last saw them (under the reader's lock): the
    // window that took CLIPBOARD, and whether its client took PRIMARY after that.
    xcb_window_t readerClipboardOwner_ = XCB_WINDOW_NONE;
    bool primaryFollowedClipboard_ = false;
    // The owner of PRIMARY and how often it changed; both as they were when
    // CLIPBOARD was last taken too.
    xcb_window_t readerPrimaryOwner_ = XCB_WINDOW_NONE;
    qint64 primaryChanges_ = 0;
    xcb_window_t primaryOwnerAtClipboardTake_ = XCB_WINDOW_NONE;
    qint64 primaryChangesAtClipboardTake_ = 0;
    const std::chrono::milliseconds answerTimeout_;

    QMutex ownMutex_;
    ClipboardContent own_;
};
