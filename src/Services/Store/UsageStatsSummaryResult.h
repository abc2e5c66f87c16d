#pragma once

#include "Services/Store/UsageStatsSummary.h"

#include <QString>

#include <optional>

// The answer of a summary request: the summary, or the description of the
// store error that kept it from being read.
struct UsageStatsSummaryResult {
    std::optional<UsageStatsSummary> summary;
    QString errorDescription;  // set when summary is absent

    bool succeeded() const { return summary.has_value(); }
};
