#pragma once

#include "Models/ClipRecord.h"

#include <QString>

#include <functional>
#include <optional>

// The one action of the detail popover's footer: show the files in the file
// manager (image clips that keep a file of their own, files clips) or open the
// video or link with its default application. Title and target are fixed when
// the popover is built.
struct ClipRecordDetailAction {
    QString title;
    std::function<void()> perform;

    // `hidePanel` hides the main panel after a reveal; empty means the window
    // manager's hide (no animation, actions popover closed).
    static std::optional<ClipRecordDetailAction> make(const ClipRecord& record,
                                                      std::function<void()> hidePanel = {});
};
