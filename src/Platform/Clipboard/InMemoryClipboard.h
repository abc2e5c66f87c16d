#pragma once

#include "Platform/Clipboard/Clipboard.h"

#include <QMutex>

#include <atomic>
#include <functional>

// A clipboard held in memory, for tests and platforms without X11.
class InMemoryClipboard : public Clipboard {
public:
    qint64 changeCount() const override;
    QStringList types() override;
    std::optional<QByteArray> data(const QString& type) override;
    quint32 ownerWindow() const override { return owner_; }
    bool ownerIsClipboardManager() override { return owner_ != 0 && owner_ == manager_; }
    // The window of the clipboard manager (0: none).
    void setClipboardManager(quint32 window) { manager_ = window; }
    // Windows whose ids agree above the low 16 bits are one program's, as
    // the windows of one X client share its id base.
    quint32 ownerWindowInFront() override;
    bool ownerMadeWindow(quint32 window) override;
    bool windowClosed(quint32 window) override;
    // The window in front from now on (0: none).
    void setWindowInFront(quint32 window) { windowInFront_ = window; }
    // Closes the window (a closed one stays closed).
    void closeWindow(quint32 window);
    bool ownerTookPrimaryToo() override { return primaryTaken_; }
    // Whether the owner of each following change takes the primary selection
    // right after it, with the first format's bytes.
    void setOwnerTakesPrimaryToo(bool takes) { primaryTaken_ = takes; }
    std::optional<PrimaryAtTake> primaryAtTake() override;
    std::optional<QByteArray> ownersPrimaryText() override;
    // A window takes the primary selection with this text (0: nobody holds it).
    void setPrimary(quint32 ownerWindow, const QByteArray& text);
    bool write(const ClipboardContent& content) override;

    // Another application copies: new content and owner, one change.
    void setContent(const ClipboardContent& content, quint32 ownerWindow = 0);
    // Bumps the change count without changing the content.
    void touch() { ++changeCount_; }
    // Another application takes the clipboard in the middle of a read, as
    // the X11 reader can see it before the change is counted: the read is cut
    // short, the content and owner are the new ones, and the change is
    // counted only at countPendingChange().
    void takeOverMidRead(const ClipboardContent& content, quint32 ownerWindow);
    void countPendingChange();
    // Makes setContent() tell the change listener, as the X11 clipboard does.
    void setReportsChanges(bool reports) { reportsChanges_ = reports; }
    bool reportsChanges() const override { return reportsChanges_; }
    // How often the change count was read so far.
    int changeCountReads() const { return changeCountReads_; }
    // Makes the following writes fail (the clipboard then stays empty).
    void setRefusesWrites(bool refuses) { refusesWrites_ = refuses; }
    // Runs before every read, e.g. to change the content in the middle of a sample.
    void setReadHook(std::function<void()> hook);

    // Runs once, inside the next read of the change count made off the main
    // thread (a sampling reader), before that read returns.
    void setBackgroundCountReadHook(std::function<void()> hook);

    int writeCount() const { return writes_; }
    ClipboardContent content() const;

private:
    mutable QMutex mutex_;
    ClipboardContent content_;
    std::atomic<qint64> changeCount_{1};
    std::atomic<quint32> owner_{0};
    std::atomic<quint32> manager_{0};
    std::atomic<quint32> windowInFront_{0};
    std::atomic<bool> primaryTaken_{false};
    QList<quint32> closedWindows_;  // under mutex_
    // The primary selection, and its owner and change count at the last change; under mutex_.
    quint32 primaryOwner_ = 0;
    QByteArray primaryText_;
    qint64 primaryChanges_ = 0;
    quint32 primaryOwnerAtTake_ = 0;
    qint64 primaryChangesAtTake_ = 0;
    std::atomic<bool> refusesWrites_{false};
    std::atomic<bool> reportsChanges_{false};
    std::atomic<int> writes_{0};
    mutable std::atomic<int> changeCountReads_{0};
    std::function<void()> readHook_;
    mutable std::atomic<bool> countHookArmed_{false};
    std::function<void()> countHook_;
};
