/*
 * Keeps a clipboard and a primary selection in memory and lets a caller play the part of other
 * programs: taking either one, closing windows or cutting a read short. setContent() records the
 * state of the primary at the moment of the take, and the primary queries later compare against
 * that record. Hooks and the change listener run without the mutex held, so they can call back
 * into the clipboard.
 */
#include "Platform/Clipboard/InMemoryClipboard.h"

#include <QCoreApplication>
#include <QThread>

qint64 InMemoryClipboard::changeCount() const {
    ++changeCountReads_;
    // The hook runs once, at a count read off the main thread; the exchange lets one of several
    // racing readers through. It runs before the value is returned, so that read sees a change the
    // hook makes.
    if (countHookArmed_ && QCoreApplication::instance() &&
        QThread::currentThread() != QCoreApplication::instance()->thread() && countHookArmed_.exchange(false)) {
        countHook_();
    }
    return changeCount_;
}

void InMemoryClipboard::setBackgroundCountReadHook(std::function<void()> hook) {
    countHook_ = std::move(hook);
    // Armed after the hook is stored, because readers test this flag before calling it.
    countHookArmed_ = true;
}

namespace {
// Windows count as one program's when their upper 16 bits agree: 0x00400001 and 0x0040000a do,
// 0x00400001 and 0x00600001 do not.
bool sameProgram(quint32 a, quint32 b) { return (a & ~0xffffu) == (b & ~0xffffu); }
}  // namespace

quint32 InMemoryClipboard::ownerWindowInFront() {
    const quint32 front = windowInFront_;
    return ownerMadeWindow(front) ? front : 0;
}

bool InMemoryClipboard::ownerMadeWindow(quint32 window) {
    const quint32 owner = owner_;
    return owner != 0 && window != 0 && sameProgram(owner, window);
}

bool InMemoryClipboard::windowClosed(quint32 window) {
    QMutexLocker lock(&mutex_);
    return closedWindows_.contains(window);
}

void InMemoryClipboard::closeWindow(quint32 window) {
    QMutexLocker lock(&mutex_);
    closedWindows_.append(window);
}

std::optional<Clipboard::PrimaryAtTake> InMemoryClipboard::primaryAtTake() {
    QMutexLocker lock(&mutex_);
    const quint32 owner = owner_;
    if (owner == 0) {
        return std::nullopt;
    }
    // Owner 0 means nobody and is ruled out first, as it would otherwise match a small window
    // number such as 5.
    return PrimaryAtTake{primaryChangesAtTake_, primaryOwnerAtTake_ != 0 && sameProgram(primaryOwnerAtTake_, owner)};
}

std::optional<QByteArray> InMemoryClipboard::ownersPrimaryText() {
    QMutexLocker lock(&mutex_);
    const quint32 owner = owner_;
    // Any later change of the primary rules its text out, even one by the same program.
    if (owner == 0 || primaryOwnerAtTake_ == 0 || !sameProgram(primaryOwnerAtTake_, owner) ||
        primaryChanges_ != primaryChangesAtTake_) {
        return std::nullopt;
    }
    return primaryText_;
}

void InMemoryClipboard::setPrimary(quint32 ownerWindow, const QByteArray& text) {
    QMutexLocker lock(&mutex_);
    primaryOwner_ = ownerWindow;
    primaryText_ = ownerWindow != 0 ? text : QByteArray();
    ++primaryChanges_;
}

QStringList InMemoryClipboard::types() {
    std::function<void()> hook;
    {
        // The hook is copied under the lock and called outside it, since it may call setContent(),
        // which takes the same mutex.
        QMutexLocker lock(&mutex_);
        hook = readHook_;
    }
    if (hook) {
        hook();
    }
    QMutexLocker lock(&mutex_);
    QStringList names;
    for (const ClipboardFormat& format : std::as_const(content_)) {
        names.append(format.type);
    }
    return names;
}

std::optional<QByteArray> InMemoryClipboard::data(const QString& type) {
    QMutexLocker lock(&mutex_);
    for (const ClipboardFormat& format : std::as_const(content_)) {
        if (format.type == type) {
            if (format.data.size() > maximumAnswerSize) {
                noteRefusedAnswer(format.data.size());
                return std::nullopt;
            }
            return format.data;
        }
    }
    return std::nullopt;
}

bool InMemoryClipboard::write(const ClipboardContent& content) {
    ++writes_;
    QMutexLocker lock(&mutex_);
    ++changeCount_;
    // Owner 0 stands for our own write, so the primary queries give none afterwards. A refused
    // write still counts as a change and leaves the clipboard empty.
    owner_ = 0;
    if (refusesWrites_) {
        content_.clear();
        return false;
    }
    content_ = content;
    return true;
}

void InMemoryClipboard::setContent(const ClipboardContent& content, quint32 ownerWindow) {
    {
        QMutexLocker lock(&mutex_);
        content_ = content;
        owner_ = ownerWindow;
        // The record must be made before the primary is taken below: with 3 changes so far it
        // keeps 3 while the counter goes on to 4, so ownersPrimaryText() gives none.
        primaryOwnerAtTake_ = primaryOwner_;
        primaryChangesAtTake_ = primaryChanges_;
        if (primaryTaken_ && ownerWindow != 0) {
            primaryOwner_ = ownerWindow;
            primaryText_ = content.isEmpty() ? QByteArray() : content.first().data;
            ++primaryChanges_;
        }
        ++changeCount_;
    }
    if (reportsChanges_) {
        notifyChanged();
    }
}

// Swaps the content but leaves the count alone, so reads give the new owner's content under the
// old count until countPendingChange() adds the change.
void InMemoryClipboard::takeOverMidRead(const ClipboardContent& content, quint32 ownerWindow) {
    {
        QMutexLocker lock(&mutex_);
        content_ = content;
        owner_ = ownerWindow;
    }
    noteReadCutShort();
}

void InMemoryClipboard::countPendingChange() {
    ++changeCount_;
    if (reportsChanges_) {
        notifyChanged();
    }
}

void InMemoryClipboard::setReadHook(std::function<void()> hook) {
    QMutexLocker lock(&mutex_);
    readHook_ = std::move(hook);
}

ClipboardContent InMemoryClipboard::content() const {
    QMutexLocker lock(&mutex_);
    return content_;
}
