#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <QString>

#include <optional>

// The application that received a paste.
struct UsageAppTarget {
    std::optional<QString> name;
    std::optional<QString> appId;

    // Keeps the application's name and identifier, each absent when empty;
    // both absent without an application.
    static UsageAppTarget fromApp(const std::optional<RunningApplication>& app);

    bool operator==(const UsageAppTarget&) const = default;
};
