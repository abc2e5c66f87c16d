#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The screen edge the main panel docks to. Use it like an enumeration
// (PanelDockEdge::left, switch statements); the raw values are the case names.
struct PanelDockEdge {
    enum Value { top, bottom, left, right };

    constexpr PanelDockEdge(Value v = bottom) : value(v) {}
    constexpr operator Value() const { return value; }

    static const QList<PanelDockEdge>& allCases();
    // Exact, case-sensitive match against the raw values.
    static std::optional<PanelDockEdge> fromRaw(QStringView raw);
    QString rawValue() const;

    // Docked left or right: the panel is a single column.
    constexpr bool isVertical() const { return value == left || value == right; }

    Value value;
};

inline QString rawValue(PanelDockEdge edge) { return edge.rawValue(); }
inline size_t qHash(PanelDockEdge edge, size_t seed = 0) { return ::qHash(int(edge.value), seed); }
