#pragma once

#include <QKeySequence>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

// One keyboard shortcut: a key and the modifiers held with it. Only Shift,
// Control, Alt and Meta (Super) count; the keypad flag is dropped.
struct KeyCombination {
    int key = 0;
    Qt::KeyboardModifiers modifiers;

    static constexpr Qt::KeyboardModifiers relevantModifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    KeyCombination() = default;
    KeyCombination(int k, Qt::KeyboardModifiers m) : key(k), modifiers(m & relevantModifiers) {}

    // The combination a key press stands for; none for a bare modifier key or an unknown key.
    static std::optional<KeyCombination> fromEvent(const QKeyEvent* event);

    // Stored form: Qt's portable key sequence text ("Shift+Meta+V").
    QString toPortableText() const;
    static std::optional<KeyCombination> fromPortableText(const QString& text);

    QKeySequence toKeySequence() const;

    friend bool operator==(const KeyCombination& a, const KeyCombination& b) {
        return a.key == b.key && a.modifiers == b.modifiers;
    }
    friend bool operator!=(const KeyCombination& a, const KeyCombination& b) { return !(a == b); }
};
