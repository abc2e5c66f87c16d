/*
 * Pairs each dock edge with its stored text and reads a text back by comparing it with the raw
 * values of the listed edges.
 */
#include "Storage/Settings/PanelDockEdge.h"

#include "Storage/Settings/SettingsEnumeration.h"

const QList<PanelDockEdge>& PanelDockEdge::allCases() {
    static const QList<PanelDockEdge> cases{top, bottom, left, right};
    return cases;
}

QString PanelDockEdge::rawValue() const {
    switch (value) {
    case top: return QStringLiteral("top");
    case bottom: return QStringLiteral("bottom");
    case left: return QStringLiteral("left");
    case right: return QStringLiteral("right");
    }
    // Only for a value outside the four cases; the same edge as the constructor's default.
    return QStringLiteral("bottom");
}

std::optional<PanelDockEdge> PanelDockEdge::fromRaw(QStringView raw) {
    return enumerationFromRaw<PanelDockEdge>(raw);
}
