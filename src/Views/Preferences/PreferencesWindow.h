#pragma once

#include "States/PreferenceTab.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class PreferencesSidebarRow;

// The "preferences" window: a fixed 660 x 490 window (cut to a smaller
// screen's available area, where its panes scroll) with a 200-wide sidebar
// of the six panes and the selected pane beside it. The selection lives in
// AppState (so it survives closing the window during a run) and the window's
// title is the selected pane's title. Panes are made when shown and dropped
// when another is chosen.
class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 660;
    static constexpr int windowHeight = 490;
    static constexpr int sidebarWidth = 200;

    explicit PreferencesWindow(AppState* appState, QWidget* parent = nullptr);

    PreferenceTab selectedTab() const;
    // Chooses a pane; none (a cleared selection) chooses General.
    void selectTab(std::optional<PreferenceTab> tab);
    QWidget* currentPane() const { return pane_; }
    const QList<PreferencesSidebarRow*>& sidebarRows() const { return rows_; }

    // How a pane is made. A pane built elsewhere (the cat companion's) is
    // mounted with one call, e.g. setPaneFactory(PreferenceTab::catCompanion,
    // [] { return new PreferencesCatCompanionView; }).
    using PaneFactory = std::function<QWidget*()>;
    static void setPaneFactory(PreferenceTab tab, PaneFactory factory);
    static QWidget* makePane(PreferenceTab tab);

private:
    void showSelectedPane();
    void retitle();

    QPointer<AppState> appState_;
    PreferenceTab fallbackTab_ = PreferenceTab::general;  // without an AppState
    QList<PreferencesSidebarRow*> rows_;
    QWidget* detail_;
    QPointer<QWidget> pane_;
    std::optional<PreferenceTab> shownTab_;
};
