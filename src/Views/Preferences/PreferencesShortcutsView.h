#pragma once

#include <QList>
#include <QWidget>

class CustomShortcutRow;
class QPushButton;
class ShortcutRegistry;

// The Shortcuts pane: the four shortcuts, each with its recorder, and a
// button that resets all four to their defaults without asking.
class PreferencesShortcutsView : public QWidget {
    Q_OBJECT
public:
    // Uses ShortcutRegistry::shared() unless another registry is given.
    explicit PreferencesShortcutsView(ShortcutRegistry* registry = nullptr, QWidget* parent = nullptr);

    const QList<CustomShortcutRow*>& rows() const { return rows_; }
    QPushButton* resetButton() const { return reset_; }
    void resetAll();

private:
    ShortcutRegistry* registry_;
    QList<CustomShortcutRow*> rows_;
    QPushButton* reset_;
};
