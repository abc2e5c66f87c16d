#pragma once

#include <QString>

// The application a clip came from; copied into the new clip's sourceApp and
// sourceAppId.
struct ClipRecordSource {
    QString name;
    QString appId;  // may be empty

    // The program itself: "Pelu" with its own application id.
    static const ClipRecordSource& pelu();

    bool operator==(const ClipRecordSource&) const = default;
};
