/*
 * Turns the optional running application into a paste target, where an empty string becomes an
 * absent value.
 */
#include "Services/Store/UsageAppTarget.h"

UsageAppTarget UsageAppTarget::fromApp(const std::optional<RunningApplication>& app) {
    UsageAppTarget target;
    if (!app) {
        return target;
    }
    if (!app->name.isEmpty()) {
        target.name = app->name;
    }
    if (!app->identifier.isEmpty()) {
        target.appId = app->identifier;
    }
    return target;
}
