#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordAction.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Builds the conversions offered for a clip and ranks them against a search query.
// Stateless; every call recomputes the conversions from the clip.
namespace ClipRecordActionResolver {

// The fourteen text conversions of text, rich-text and link clips with a non-empty
// text, in their fixed order; empty for every other clip.
QList<ClipRecordAction> textActions(const ClipRecord &clip);
QList<ClipRecordAction> textActions(ClipRecordType type, const std::optional<QString> &text);
// The same conversions without their outputs (empty, not valid), for a text too
// long to convert all at once; `textAction` then converts one of them.
QList<ClipRecordAction> textActionsUnconverted(ClipRecordType type, const std::optional<QString> &text);
std::optional<ClipRecordAction> textAction(const QString &id, ClipRecordType type, const std::optional<QString> &text);

// Whether the clip offers any conversion, without converting anything.
bool hasActions(const ClipRecord &clip);

// The ten colour conversions of the clip's colour text, or of its text when it has
// no colour text; empty when that is no colour notation.
QList<ClipRecordAction> colorActions(const ClipRecord &clip);
QList<ClipRecordAction> colorActions(const std::optional<QString> &color, const std::optional<QString> &text);

// Text conversions then colour conversions, those matching `query` only, best first
// (ties keep the candidate order).
QList<ClipRecordAction> filteredActions(const ClipRecord &clip, QStringView query);
QList<ClipRecordAction> rankedActions(QList<ClipRecordAction> candidates, QStringView query);

} // namespace ClipRecordActionResolver
