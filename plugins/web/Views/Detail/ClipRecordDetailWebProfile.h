#pragma once

#include "Views/Detail/ClipRecordDetailWebRequestGuard.h"

class QWebEngineProfile;

// The off-the-record profiles of the detail popover's web views: nothing they
// load is kept on disk, downloads are refused, and each has its request guard.
namespace ClipRecordDetailWebProfile {
QWebEngineProfile* profile(ClipRecordDetailWebRequestGuard::Mode mode);
ClipRecordDetailWebRequestGuard* guard(ClipRecordDetailWebRequestGuard::Mode mode);
}  // namespace ClipRecordDetailWebProfile
