/*
 * Writes formats to the PRIMARY selection through QClipboard, behind one process-wide object that
 * setShared() can swap for another.
 */
#include "Platform/Clipboard/PrimarySelection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <atomic>

namespace {
std::atomic<PrimarySelection*> replacementSelection{nullptr};
}

PrimarySelection::~PrimarySelection() = default;

bool PrimarySelection::write(const ClipboardContent& content) {
    QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard || !clipboard->supportsSelection()) {
        return false;
    }
    auto* mime = new QMimeData();
    for (const ClipboardFormat& format : content) {
        mime->setData(format.type, format.data);
    }
    // QClipboard takes ownership of the mime object, so it is not deleted here.
    clipboard->setMimeData(mime, QClipboard::Selection);
    return clipboard->ownsSelection();
}

PrimarySelection& PrimarySelection::shared() {
    if (PrimarySelection* set = replacementSelection.load()) {
        return *set;
    }
    static PrimarySelection standard;
    return standard;
}

// Only the pointer is kept: the caller owns the object and must keep it alive until it is
// replaced.
void PrimarySelection::setShared(PrimarySelection* selection) {
    replacementSelection.store(selection);
}
