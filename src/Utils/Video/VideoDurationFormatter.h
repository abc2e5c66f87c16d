#pragma once

#include <QString>
#include <optional>

// The duration text of a video: "m:ss", "h:mm:ss", or "--:--" when unknown.
class VideoDurationFormatter {
public:
    static QString string(std::optional<double> seconds);
};
