#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
class QKeyEvent;

// A key a view of the main panel declares, written as a short combination
// text: "⌘F", "Esc", "ArrowRight". "⌘" is Control, "⌥" Alt, "⌃" Meta and "⇧"
// Shift; the rest, trimmed, names the key.
struct KeyboardShortcut {
    QString combo;
    QString key;
    Qt::KeyboardModifiers modifiers;
    std::function<void()> action;

    static KeyboardShortcut parse(const QString& combo, std::function<void()> action = {});
    bool matches(const QKeyEvent* event) const;
    bool isArrowKey() const;
};

// Runs the shortcuts declared on a view and the views around it while the
// view is visible: a matching key runs the first matching shortcut and is
// consumed. Only keys aimed at the view's window (the panel) or a popover
// opened from it are looked at; keys of a menu or popup are the popup's. No
// shortcut acts while the actions popover is open; while text is being
// edited, only the arrow keys and Space act, and only when a detail popover
// is open. "Delete" matches both Backspace and the Delete key.
class KeyboardShortcutListener : public QObject {
    Q_OBJECT
public:
    KeyboardShortcutListener(QWidget* view, AppState* appState);
    ~KeyboardShortcutListener() override;

    void add(KeyboardShortcut shortcut) { own_.append(std::move(shortcut)); }
    // The enclosing views' shortcuts, outermost first, then this view's.
    QList<KeyboardShortcut> shortcuts() const;

    static KeyboardShortcutListener* of(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isAimedAtView(QObject* watched) const;

    QPointer<QWidget> view_;
    QPointer<AppState> appState_;
    QList<KeyboardShortcut> own_;
};

// Declares a shortcut on a view.
void onShortcut(QWidget* view, const QString& combo, std::function<void()> action, AppState* appState);
