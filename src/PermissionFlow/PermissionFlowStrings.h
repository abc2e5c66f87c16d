#pragma once

#include <QString>

#include <optional>

// The guided flow's own texts ("permission_flow." keys), one table per
// language under :/permission-flow/. A locale is reduced to its language;
// none means the environment's locale; an unknown language reads English.
namespace PermissionFlowStrings {
QString text(const QString& key, const std::optional<QString>& localeIdentifier);
}
