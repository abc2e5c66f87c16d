#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Source applications (code editors and terminals, from TextApps) whose text
// is shown in a monospaced font.
namespace MonospacedApps {

const QStringList& apps();

// Exact, case-sensitive membership; an absent identifier never matches.
bool contains(const std::optional<QString>& sourceAppId);

}  // namespace MonospacedApps
