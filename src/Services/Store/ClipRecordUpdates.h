#pragma once

#include "Models/ClipRecordDeleteMode.h"
#include "Services/Store/LinkMetadataUpdate.h"
#include "Storage/Clips/StoreContext.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// The clip store's changes of clips that are already stored: deletion, the
// link enrichment's write and history erasure, together with the files beside
// the store that a removed clip owns (its favicon folder and its managed
// image). Each runs in the frame the store gives it, on the store's worker,
// and throws StoreError.
namespace ClipRecordUpdates {

// Hides a history clip that is in a space, takes a clip out of its space, or
// deletes it (with its own files), as `mode` says. False when there is no clip.
bool remove(StoreContext& context, const QUuid& id, ClipRecordDeleteMode mode);

// Makes the clip a link with the page's title, preview and favicon (written as
// a file once the clip is known to exist). False when there is no clip.
bool setLink(StoreContext& context, const QUuid& id, const LinkMetadataUpdate& metadata);

// Clips in a space are hidden from the history; every other clip is deleted.
// With a cut-off, only history clips created strictly before it.
void eraseHistory(StoreContext& context, const std::optional<QDateTime>& before);

}  // namespace ClipRecordUpdates
