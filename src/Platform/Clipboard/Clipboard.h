#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// One representation of the clipboard's content: a type name (a MIME type,
// or an X11 target such as UTF8_STRING) and its bytes.
struct ClipboardFormat {
    QString type;
    QByteArray data;

    bool operator==(const ClipboardFormat&) const = default;
};

using ClipboardContent = QList<ClipboardFormat>;

// The system clipboard (on X11 the CLIPBOARD selection).
//
// changeCount() grows by one at every change of the clipboard's owner,
// including our own writes. The readers may be called from any thread and
// may wait on the owning application; write() runs on the main thread.
class Clipboard {
public:
    virtual ~Clipboard();

    virtual qint64 changeCount() const = 0;
    // The offered types, in the owner's order; empty when nothing is offered.
    virtual QStringList types() = 0;
    // The content in one type; none when it is not offered or cannot be read.
    virtual std::optional<QByteArray> data(const QString& type) = 0;
    // The window that took the clipboard at the last change; 0 when unknown.
    virtual quint32 ownerWindow() const = 0;
    // Whether the window that took the clipboard at the last change belongs
    // to the desktop's clipboard manager (the program that owns the
    // CLIPBOARD_MANAGER selection and takes over the content of a program
    // that quits). Never true for our own windows.
    virtual bool ownerIsClipboardManager() { return false; }
    // The window in front (the active one) when the program that took the
    // clipboard at the last change made it too; 0 when another program's
    // window, or none, is in front, or when that cannot be told.
    virtual quint32 ownerWindowInFront() { return 0; }
    // Whether the program that took the clipboard at the last change made
    // this window too (on X11: through the same connection to the server).
    virtual bool ownerMadeWindow(quint32 window) { return window != 0 && window == ownerWindow(); }
    // Whether the window has closed: it is gone, or its program took it off
    // the screen (a minimised window is still open). False when that cannot
    // be told.
    virtual bool windowClosed(quint32 /*window*/) { return false; }
    // Whether the program that took the clipboard at the last change took the
    // primary selection right after it, with no other owner of either in
    // between, as seen once that program has answered a read of the change.
    // A program tearing down a terminal takes every selection it holds again
    // at once; a copy takes the clipboard alone. False when that cannot be told.
    virtual bool ownerTookPrimaryToo() { return false; }
    // The primary selection as it stood when the program that took the
    // clipboard at the last change took it.
    struct PrimaryAtTake {
        qint64 changes = 0;          // changes of its owner seen until then
        bool ownersProgram = false;  // that program held it then
    };
    // None when that cannot be told.
    virtual std::optional<PrimaryAtTake> primaryAtTake() { return std::nullopt; }
    // The text (UTF-8) of the primary selection, read from the program that
    // took the clipboard at the last change, when that program held it as it
    // took the clipboard and nobody took it since; none otherwise, or when it
    // cannot be read.
    virtual std::optional<QByteArray> ownersPrimaryText() { return std::nullopt; }
    // Replaces the whole content with these formats in one write. False when
    // the clipboard is not ours afterwards.
    virtual bool write(const ClipboardContent& content) = 0;

    bool hasType(const QString& type) { return types().contains(type); }

    // The largest answer a read takes: one copy above this (in bytes) is not
    // read into memory, and data() gives none for it.
    static constexpr qint64 maximumAnswerSize = 64LL * 1024 * 1024;
    // The size of the largest answer refused since the last call (0 for none),
    // then forgets it. The sampler asks after a read that gave nothing.
    qint64 takeRefusedAnswerSize() { return refusedAnswerSize_.exchange(0); }
    // Whether a read since the last call ended because another owner took
    // the clipboard meanwhile, then forgets it. Such a read gives nothing,
    // and the reads after it ask the new owner, possibly before the change
    // is counted: what they give is not the content of the change sampled.
    bool takeReadCutShort() { return readCutShort_.exchange(false); }

    // The process-wide clipboard: the X11 one on an X server, else one in
    // memory. setGeneral() replaces it (tests); nullptr restores the default.
    static Clipboard& general();
    static void setGeneral(Clipboard* clipboard);

    // Called on any thread right after a change that the clipboard learns of
    // by itself (the X11 one from the server's owner events), so a watcher
    // need not wait for its next poll. One listener at a time; the token
    // returned removes it (and only it) again.
    int setChangeListener(std::function<void()> listener);
    void removeChangeListener(int token);
    // Whether every change reaches the listener, so that nobody needs to poll
    // changeCount() to notice one.
    virtual bool reportsChanges() const { return false; }

protected:
    void noteRefusedAnswer(qint64 size);
    void noteReadCutShort() { readCutShort_ = true; }
    void notifyChanged();

private:
    std::atomic<qint64> refusedAnswerSize_{0};
    std::atomic<bool> readCutShort_{false};
    std::mutex listenerMutex_;
    std::function<void()> listener_;
    int listenerToken_ = 0;
};
