#pragma once

#include <QString>

// The application a clip came from; copied into the new clip's sourceApp and
// sourceAppBundleId.
struct ClipRecordSource {
    QString name;
    QString bundleId;  // may be empty

    // The program itself: "Pelu" with its own bundle identifier.
    static const ClipRecordSource& pelu();

    bool operator==(const ClipRecordSource&) const = default;
};
