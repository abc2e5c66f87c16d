/*
 * Draws a round button and builds its popup menu anew for each click. entries() supplies titles
 * and actions, showMenu turns them into menu items, and a chosen item goes through handleAction,
 * which hides the panel before acting. Services are looked up when an item is chosen, not when the
 * menu is built, and an item whose service is absent does nothing beyond hiding the panel.
 */
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/Components/BarCapsule.h"

#include "PeluApp.h"
#include "Services/LinkOpener.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Services/App/SoftwareUpdateService.h"
#include "Views/Shell/WindowPresenter.h"
#include "States/AppState.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

MainWindowMenuButton::MainWindowMenuButton(AppState* appState, QWidget* parent)
    : QPushButton(parent), appState_(appState) {
    setObjectName(QStringLiteral("MainWindowMenuButton"));
    setFixedSize(36, 36);
    // A click must not take the keyboard from the widget that has it, such as the search field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { showMenu(); });
}

void MainWindowMenuButton::openPreferencesWindow() {
    WindowPresenter::showWindow(QStringLiteral("preferences"), [] { PeluApp::openWindow(QStringLiteral("preferences")); });
}

void MainWindowMenuButton::openUsageWindow() {
    WindowPresenter::showWindow(QStringLiteral("statistics"), [] { PeluApp::openWindow(QStringLiteral("statistics")); });
}

// The titles are looked up on every call, so a menu opened after a change of language shows the
// new one. An entry with an empty title marks a separator.
QList<MainWindowMenuButton::Entry> MainWindowMenuButton::entries() const {
    L10n& l10n = L10n::shared();
    const QString product = QStringLiteral("Pelu");
    // The About action may run after the state is gone, so it holds a pointer that turns null
    // then; the window is still opened, without choosing a tab.
    QPointer<AppState> state(appState_);
    return {
        {l10n.text(QStringLiteral("general.preferences")), [] { openPreferencesWindow(); }},
        {l10n.text(QStringLiteral("usage_stats.title")), [] { openUsageWindow(); }},
        {QString(), {}},
        {l10n.text(QStringLiteral("general.visit_website")), [] { LinkOpener::open(Constants::websiteURL()); }},
        {l10n.text(QStringLiteral("general.send_feedback")),
         [] { LinkOpener::open(Constants::supportEmailURL()); }},
        {l10n.text(QStringLiteral("general.check_for_updates")),
         [] {
             if (Services* services = Services::shared(); services && services->softwareUpdateService) {
                 services->softwareUpdateService->checkForUpdates();
             }
         }},
        {l10n.text(QStringLiteral("general.about_app"), product),
         [state] {
             // The tab is chosen before the window opens, so the window comes up on it; an
             // unchanged tab is not set again.
             if (state && state->selectedPreferenceTab() != PreferenceTab::about) {
                 state->setSelectedPreferenceTab(PreferenceTab::about);
             }
             openPreferencesWindow();
         }},
        {QString(), {}},
        {l10n.text(QStringLiteral("menu.quit_app"), product), [] { QCoreApplication::quit(); }},
    };
}

void MainWindowMenuButton::handleAction(const std::function<void()>& action) {
    // An empty action returns before the panel is hidden.
    if (!action) {
        return;
    }
    if (Services* services = Services::shared(); services && services->mainWindowManager) {
        services->mainWindowManager->hide(true, true);
    }
    action();
}

void MainWindowMenuButton::showMenu() {
    QWidget* content = window();
    // The menu is placed relative to the panel window, so there must be a visible one.
    if (!content || !content->isVisible()) {
        return;
    }
    auto* menu = new QMenu(this);
    // Every click makes a new menu; without this, closed ones would pile up as children of the
    // button until it is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const Entry& entry : entries()) {
        if (entry.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(entry.title);
        if (entry.action) {
            // The item fires after this loop has ended and the entry is gone, so the handler keeps
            // its own copy of the action.
            const std::function<void()> action = entry.action;
            connect(item, &QAction::triggered, menu, [action] { handleAction(action); });
        }
    }
    lastMenu_ = menu;
    // Its right edge 8 points inside the panel's, its top 52 points below the panel's top.
    const QSize size = menu->sizeHint();
    // In a panel 1200 wide, a menu 220 wide starts at x 972 and ends at 1192.
    const QPoint local(content->width() - size.width() - 8, 52);
    // popup returns at once; the menu's choice arrives later through the connections above.
    menu->popup(content->mapToGlobal(local));
}

void MainWindowMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel on each side puts the 1-pixel border on whole pixels: the 36-pixel button gets
    // a 35-pixel circle.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool dark = BarCapsule::isDark(*this);
    QPainterPath circle;
    circle.addEllipse(frame);
    painter.fillPath(circle, BarCapsule::background(dark, BarCapsule::overlay(dark, isDown())));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 45) : QColor(0, 0, 0, 28), 1));
    painter.drawPath(circle);
    // Fetched at each paint with the current text colour, so the symbol follows a change of
    // palette.
    const QImage dots =
        SymbolImages::image(QStringLiteral("ellipsis"), 16, palette().color(QPalette::WindowText));
    // Centred: (36 - 16) / 2 = 10 on each side.
    painter.drawImage(QRectF(10, 10, 16, 16), dots);
}
