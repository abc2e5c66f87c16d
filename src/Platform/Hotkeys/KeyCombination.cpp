/*
 * Converts shortcuts between key events, Qt key sequences and stored text. Both ways in reject
 * bare modifiers and unknown keys, and both build the result through the constructor that masks
 * the modifiers, so a combination read from text compares equal to the one typed.
 */
#include "Platform/Hotkeys/KeyCombination.h"

#include <QKeyEvent>

namespace {
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
    // Key code 0 means no key at all; it is rejected along with the modifiers.
    case 0:
        return true;
    default:
        return false;
    }
}

// Shift turns some keys into others (Shift+Tab is Backtab); keep the base key.
int baseKey(int key) {
    return key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key;
}
}  // namespace

std::optional<KeyCombination> KeyCombination::fromEvent(const QKeyEvent* event) {
    if (!event || isModifierKey(event->key())) {
        return std::nullopt;
    }
    return KeyCombination(baseKey(event->key()), event->modifiers());
}

QKeySequence KeyCombination::toKeySequence() const {
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QString KeyCombination::toPortableText() const {
    return toKeySequence().toString(QKeySequence::PortableText);
}

std::optional<KeyCombination> KeyCombination::fromPortableText(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    // Exactly one chord is accepted: empty text gives a count of 0, and "Ctrl+K, Ctrl+C" gives 2.
    if (sequence.count() != 1) {
        return std::nullopt;
    }
    const QKeyCombination combination = sequence[0];
    if (isModifierKey(combination.key())) {
        return std::nullopt;
    }
    return KeyCombination(combination.key(), combination.keyboardModifiers());
}
