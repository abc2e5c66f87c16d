/*
 * Builds a window with a column of rows and one pane beside it, and keeps both in step with a
 * single selected tab. A row's click goes to selectTab(), which writes the choice to AppState; its
 * change signal leads to showSelectedPane(), which marks the rows, sets the title and swaps the
 * pane. Without an AppState the choice stays in fallbackTab_ and showSelectedPane() is called
 * directly. Panes come from makePane(), which asks the registered factories before its built-in
 * list.
 */
#include "Views/Preferences/PreferencesWindow.h"

#include "Views/Shell/WindowPresenter.h"
#include "States/AppState.h"
#include "Utils/Assets.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/PreferencesAboutView.h"
#include "Views/Preferences/PreferencesCatCompanionView.h"
#include "Views/Preferences/PreferencesFriendsView.h"
#include "Views/Preferences/PreferencesGeneralView.h"
#include "Views/Preferences/PreferencesIgnoreRulesView.h"
#include "Views/Preferences/PreferencesShortcutsView.h"
#include "Views/Preferences/PreferencesSidebarRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Held in a function-local static, so it exists from the first call on and a factory can be
// registered before a window is made. All windows share it.
QHash<int, PreferencesWindow::PaneFactory>& paneFactories() {
    static QHash<int, PreferencesWindow::PaneFactory> factories;
    return factories;
}

// Paints a faint tint over the window's colour and a one-pixel line along the right edge. Both are
// translucent, white on a dark palette and black on a light one, where dark means a window colour
// with lightness below 0.5.
class SidebarBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
        painter.fillRect(rect(), dark ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 12));
        painter.fillRect(QRect(width() - 1, 0, 1, height()), dark ? QColor(255, 255, 255, 24) : QColor(0, 0, 0, 24));
    }
};

}  // namespace

void PreferencesWindow::setPaneFactory(PreferenceTab tab, PaneFactory factory) {
    // A later factory for the same tab replaces the earlier one. A pane already on show stays
    // until it is next built.
    paneFactories().insert(int(tab), std::move(factory));
}

QWidget* PreferencesWindow::makePane(PreferenceTab tab) {
    // The last test skips an empty std::function, which would throw when called; such a tab gets
    // its built-in pane.
    if (const auto it = paneFactories().constFind(int(tab)); it != paneFactories().constEnd() && *it) {
        return (*it)();
    }
    switch (tab) {
    case PreferenceTab::general: return new PreferencesGeneralView;
    case PreferenceTab::ignoreRules: return new PreferencesIgnoreRulesView;
    case PreferenceTab::shortcuts: return new PreferencesShortcutsView;
    case PreferenceTab::catCompanion: return new PreferencesCatCompanionView;
    case PreferenceTab::friends: return new PreferencesFriendsView;
    case PreferenceTab::about: return new PreferencesAboutView;
    }
    // Reached only for a value outside the cases above, so the caller still gets a widget to
    // mount.
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("PreferencesEmptyPane"));
    return empty;
}

PreferencesWindow::PreferencesWindow(AppState* appState, QWidget* parent)
    : QWidget(parent, Qt::Window), appState_(appState) {
    setObjectName(QStringLiteral("preferences"));
    setFixedSize(windowWidth, windowHeight);
    // On a screen too small for it the window gives way and its panes scroll.
    WindowPresenter::fitToScreen(this);
    setWindowIcon(QApplication::windowIcon());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* sidebar = new SidebarBackground(this);
    sidebar->setObjectName(QStringLiteral("PreferencesSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* list = new QVBoxLayout(sidebar);
    list->setContentsMargins(8, 12, 8, 12);
    list->setSpacing(2);
    for (PreferenceTab tab : allPreferenceTabs()) {
        auto* row = new PreferencesSidebarRow(tab, sidebar);
        connect(row, &PreferencesSidebarRow::clicked, this, [this](PreferenceTab chosen) { selectTab(chosen); });
        rows_.append(row);
        list->addWidget(row);
    }
    list->addStretch(1);
    layout->addWidget(sidebar);

    detail_ = new QWidget(this);
    detail_->setObjectName(QStringLiteral("PreferencesDetail"));
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detail_, 1);

    if (appState_) {
        connect(appState_, &AppState::selectedPreferenceTabChanged, this, &PreferencesWindow::showSelectedPane);
    }
    // Texts follow the interface language: the titles at once, the pane rebuilt
    // once the control that changed the language has finished its signal.
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        retitle();
        QTimer::singleShot(0, this, [this] {
            // The tab itself has not changed, so without this reset showSelectedPane() would
            // return early and keep the pane with the old texts.
            shownTab_.reset();
            showSelectedPane();
        });
    });
    // Makes the first pane. It needs the rows and the layout of detail_, so it comes last.
    showSelectedPane();
}

PreferenceTab PreferencesWindow::selectedTab() const {
    // appState_ is a QPointer, so this also falls back when the state has been destroyed.
    return appState_ ? appState_->selectedPreferenceTab() : fallbackTab_;
}

void PreferencesWindow::selectTab(std::optional<PreferenceTab> tab) {
    const PreferenceTab chosen = tab.value_or(PreferenceTab::general);
    if (chosen == selectedTab()) {
        return;
    }
    if (appState_) {
        appState_->setSelectedPreferenceTab(chosen);  // notifies showSelectedPane()
    } else {
        fallbackTab_ = chosen;
        showSelectedPane();
    }
}

void PreferencesWindow::showSelectedPane() {
    const PreferenceTab tab = selectedTab();
    for (PreferencesSidebarRow* row : std::as_const(rows_)) {
        row->setSelected(row->tab() == tab);
    }
    retitle();
    // pane_ turns null if the pane is destroyed elsewhere; the same tab is then built again.
    if (shownTab_ == tab && pane_) {
        return;
    }
    if (pane_) {
        // deleteLater() leaves the old pane in the layout until the event loop runs. Hiding it
        // first keeps it from sharing the space with the new one.
        pane_->hide();
        pane_->deleteLater();
    }
    QWidget* pane = makePane(tab);
    detail_->layout()->addWidget(pane);
    pane->show();
    pane_ = pane;
    shownTab_ = tab;
}

void PreferencesWindow::retitle() {
    setWindowTitle(preferenceTabTitle(selectedTab(), L10n::shared()));
    for (PreferencesSidebarRow* row : std::as_const(rows_)) {
        row->update();
    }
}
