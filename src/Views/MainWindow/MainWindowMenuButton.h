#pragma once

#include <QMenu>
#include <QPointer>

#include <QList>
#include <QPushButton>
#include <QString>

#include <functional>

class AppState;


// The round "…" button at the right end of the horizontal toolbar. It pops up
// the panel's menu: the preferences and statistics windows, the website,
// feedback, the update check, About and Quit. Every item first hides the
// panel, then acts.
class MainWindowMenuButton : public QPushButton {
    Q_OBJECT
public:
    struct Entry {
        QString title;                  // empty: a separator
        std::function<void()> action;   // none: a plain item
    };

    explicit MainWindowMenuButton(AppState* appState, QWidget* parent = nullptr);

    // The entries as the menu would list them now.
    QList<Entry> entries() const;
    // Builds the menu and pops it up below the toolbar at the panel's right edge.
    void showMenu();
    // The last menu shown (for tests); deleted when it closes.
    QMenu* lastMenu() const { return lastMenu_; }
    static void openPreferencesWindow();
    static void openUsageWindow();
    // What every item does: hide the panel, then act.
    static void handleAction(const std::function<void()>& action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState* appState_;
    // Cleared by Qt when the menu goes, also while this button is being destroyed.
    QPointer<QMenu> lastMenu_;
};
