#pragma once

#include "Models/ClipRecord.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The one action of the detail popover's footer: show the files in the file
// manager (image clips that keep a file of their own, files clips) or open the
// video or link with its default application. Title and target are fixed when
// the popover is built.
struct ClipRecordDetailAction {
    // Where an action that did not work says so: `warn` gets the text of the
    // popover's warning, on the main thread, at most once per press, and never
    // once `context` is gone (showing files answers later).
    // `userTime` is the X server time of the click that ran the action (0
    // when unknown).
    struct Feedback {
        QObject* context = nullptr;
        std::function<void(const QString& warning)> warn;
        quint32 userTime = 0;
    };

    QString title;
    std::function<void(const Feedback& feedback)> perform;

    // `hidePanel` hides the main panel after a reveal; empty means the window
    // manager's hide (no animation, actions popover closed).
    static std::optional<ClipRecordDetailAction> make(const ClipRecord& record,
                                                      std::function<void()> hidePanel = {});

    // The warning shown when a reveal ended as `result`; empty when it worked.
    static QString revealWarning(ClipRecordDetailWorkspace::RevealResult result);
    // The warning shown when an address was not opened (`result`).
    static QString openWarning(ClipRecordDetailWorkspace::OpenResult result);
};
