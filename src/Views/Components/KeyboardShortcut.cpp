/*
 * Turns key combinations written as text into shortcuts and runs their actions from an
 * application-wide event filter. onShortcut() parses a combination and adds it to the listener
 * that belongs to the view as a child object. On a key press the listener checks that its view is
 * visible and the key is aimed at the view's window, gathers its own shortcuts and those of the
 * view's ancestors, and acts on the first that matches. A focused text field or an open actions
 * popover can hold a shortcut back.
 */
#include "Views/Components/KeyboardShortcut.h"

#include "States/AppState.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>

namespace {
const QHash<QString, int>& specialKeyMap() {
    static const QHash<QString, int> map = {
        {QStringLiteral("←"), Qt::Key_Left},         {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("ArrowLeft"), Qt::Key_Left},  {QStringLiteral("→"), Qt::Key_Right},
        {QStringLiteral("Right"), Qt::Key_Right},     {QStringLiteral("ArrowRight"), Qt::Key_Right},
        {QStringLiteral("↑"), Qt::Key_Up},            {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("ArrowUp"), Qt::Key_Up},      {QStringLiteral("↓"), Qt::Key_Down},
        {QStringLiteral("Down"), Qt::Key_Down},       {QStringLiteral("ArrowDown"), Qt::Key_Down},
        {QStringLiteral("Enter"), Qt::Key_Enter},     {QStringLiteral("Delete"), Qt::Key_Backspace},
        {QStringLiteral("Backspace"), Qt::Key_Backspace}, {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Home"), Qt::Key_Home},       {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("PageUp"), Qt::Key_PageUp},   {QStringLiteral("PageDown"), Qt::Key_PageDown},
    };
    return map;
}

QString trimmed(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t'))) ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t'))) --end;
    return text.mid(start, end - start);
}

// KeypadModifier is left out because Qt sets it on keypad keys, and on macOS on the arrow keys
// too, where it would spoil the exact comparison in matches().
constexpr Qt::KeyboardModifiers kComparedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}  // namespace

// Modifier symbols count wherever they stand, and the text left after removing them is the key:
// "⌘⇧F" gives Control plus Shift and the key "F". On macOS Qt reports Command as ControlModifier
// and the Control key as MetaModifier, which is the pairing used here.
KeyboardShortcut KeyboardShortcut::parse(const QString& combo, std::function<void()> action) {
    KeyboardShortcut shortcut;
    shortcut.combo = combo;
    shortcut.action = std::move(action);
    QString rest = combo;
    const struct {
        QChar symbol;
        Qt::KeyboardModifier modifier;
    } symbols[] = {{QChar(0x2318), Qt::ControlModifier},
                   {QChar(0x2325), Qt::AltModifier},
                   {QChar(0x2303), Qt::MetaModifier},
                   {QChar(0x21E7), Qt::ShiftModifier}};
    for (const auto& entry : symbols) {
        if (rest.contains(entry.symbol)) {
            shortcut.modifiers |= entry.modifier;
            rest.remove(entry.symbol);
        }
    }
    shortcut.key = trimmed(rest);
    return shortcut;
}

bool KeyboardShortcut::isArrowKey() const {
    static const QStringList arrows = {
        QStringLiteral("←"), QStringLiteral("Left"), QStringLiteral("ArrowLeft"),
        QStringLiteral("→"), QStringLiteral("Right"), QStringLiteral("ArrowRight"),
        QStringLiteral("↑"), QStringLiteral("Up"), QStringLiteral("ArrowUp"),
        QStringLiteral("↓"), QStringLiteral("Down"), QStringLiteral("ArrowDown"),
    };
    return arrows.contains(trimmed(key));
}

bool KeyboardShortcut::matches(const QKeyEvent* event) const {
    if (!event) {
        return false;
    }
    if ((event->modifiers() & kComparedModifiers) != (modifiers & kComparedModifiers)) {
        return false;
    }
    const QString name = trimmed(key);
    const int pressed = event->key();
    if ((name == QLatin1String("Esc") || name == QLatin1String("Escape")) && pressed == Qt::Key_Escape) {
        return true;
    }
    if ((name == QLatin1String("Return") || name == QLatin1String("Enter")) && pressed == Qt::Key_Return) {
        return true;
    }
    if ((name == QLatin1String("Space") || name == QLatin1String("Spacebar")) && pressed == Qt::Key_Space) {
        return true;
    }
    // For "Enter" the map holds the keypad key, so with the test for Key_Return above, either key
    // matches that name; "Return" matches the main key alone.
    if (auto it = specialKeyMap().constFind(name); it != specialKeyMap().constEnd() && *it == pressed) {
        return true;
    }
    // "Delete" names the key that deletes the selection: Backspace on the
    // keyboards the names come from, and the Delete key people press here.
    if (name == QLatin1String("Delete") && pressed == Qt::Key_Delete) {
        return true;
    }
    // The key's own character, compared without letter case (Control+F
    // carries no printable text, so the key code is what counts).
    if (pressed == 0 || pressed == Qt::Key_unknown || pressed >= Qt::Key_Escape) {
        return false;
    }
    const QString character = QKeySequence(pressed).toString(QKeySequence::PortableText);
    return !character.isEmpty() && character.toLower() == name.toLower();
}

KeyboardShortcutListener::KeyboardShortcutListener(QWidget* view, AppState* appState)
    : QObject(view), view_(view), appState_(appState) {
    setObjectName(QStringLiteral("KeyboardShortcutListener"));
    // On the application object the filter sees a key before the focused widget does, but for
    // every window; isAimedAtView() narrows that down.
    qApp->installEventFilter(this);
}

KeyboardShortcutListener::~KeyboardShortcutListener() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

// Looks at direct children only, so the listener of a nested view is not taken for this view's
// own.
KeyboardShortcutListener* KeyboardShortcutListener::of(const QWidget* view) {
    return view ? view->findChild<KeyboardShortcutListener*>(QStringLiteral("KeyboardShortcutListener"),
                                                             Qt::FindDirectChildrenOnly)
                : nullptr;
}

QList<KeyboardShortcut> KeyboardShortcutListener::shortcuts() const {
    QList<KeyboardShortcut> list = own_;
    for (QWidget* w = view_ ? view_->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (KeyboardShortcutListener* outer = of(w)) {
            // Outer lists go in front: for a view in a box in a window the order is window, box,
            // view. eventFilter() stops at the first match, so the outermost shortcut wins when
            // two share a combination.
            list = outer->own_ + list;
        }
    }
    return list;
}

bool KeyboardShortcutListener::isAimedAtView(QObject* watched) const {
    // Qt also passes key events through window objects that are not widgets; the type check skips
    // those and makes the cast below valid.
    if (!view_ || !watched || !watched->isWidgetType()) {
        return false;
    }
    QWidget* target = view_->window();
    QWidget* receiver = static_cast<QWidget*>(watched)->window();
    // A menu or another popup opened from the panel has the keyboard while it
    // is open: its keys are its own.
    if (receiver->windowType() == Qt::Popup) {
        return false;
    }
    // Climbs from window to window through the parents, so a dialog whose parent is a button in
    // the panel counts as the panel's, while an unrelated window without a parent does not.
    for (QWidget* w = receiver; w;) {
        if (w == target) {
            return true;
        }
        QWidget* parent = w->parentWidget();
        w = parent ? parent->window() : nullptr;
    }
    return false;
}

bool KeyboardShortcutListener::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !view_ || !view_->isVisible() || !isAimedAtView(watched)) {
        return false;
    }
    if (appState_ && appState_->actionsPopoverClipRecordID()) {
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool editingText = focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    for (const KeyboardShortcut& shortcut : shortcuts()) {
        if (!shortcut.matches(keyEvent)) {
            continue;
        }
        // With the detail popover open, arrows and Space run their shortcuts even from a text
        // field; otherwise Left, for example, moves the text cursor. Without an AppState the text
        // field comes first.
        const bool allowedWhileEditing =
            appState_ && appState_->isDetailPopoverPresented() &&
            (shortcut.isArrowKey() || shortcut.key == QLatin1String("Space") || shortcut.key == QLatin1String("Spacebar"));
        if (editingText && !allowedWhileEditing) {
            return false;  // the text field gets the key
        }
        if (shortcut.action) {
            shortcut.action();
        }
        event->accept();  // consumed: it goes to no parent either
        return true;
    }
    return false;
}

void onShortcut(QWidget* view, const QString& combo, std::function<void()> action, AppState* appState) {
    if (!view) {
        return;
    }
    KeyboardShortcutListener* listener = KeyboardShortcutListener::of(view);
    // appState is used only when the view's first shortcut creates the listener. The view is the
    // listener's parent and deletes it.
    if (!listener) {
        listener = new KeyboardShortcutListener(view, appState);
    }
    listener->add(KeyboardShortcut::parse(combo, std::move(action)));
}
