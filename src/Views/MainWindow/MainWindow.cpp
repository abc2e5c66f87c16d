/*
 * Stacks the panel's layers by hand, without layouts, so that they can overlap: the backdrop, the
 * clip list over it, and the bar over the list. Resizing runs from the window down, each level
 * giving its children their geometry. The bar is replaced as a whole when the docking edge
 * changes, while the list content stays. The window's shortcuts and background clicks reach the
 * search field through notifications, so nothing here holds a pointer to a field that goes away
 * with its bar.
 */
#include "Views/MainWindow/MainWindow.h"

#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Notifications/Notifications.h"
#include "Views/Panel/MainWindowBackdropView.h"
#include "Views/Components/KeyboardShortcut.h"
#include "Views/Grid/ClipRecordListContentView.h"
#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/MainWindow/VerticalBottomBar.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>

namespace {
void hidePanel() {
    // The services may not exist yet or any more; hiding is then skipped.
    if (Services* services = Services::shared(); services && services->mainWindowManager) {
        services->mainWindowManager->hide(true, true);
    }
}
}  // namespace

ClipRecordListView::ClipRecordListView(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                                       QWidget* parent)
    : QWidget(parent), appState_(appState), modelContext_(std::move(modelContext)),
      panelDockEdge_(SettingsStore::shared().value(SettingsKeys::panelDockEdge)) {
    content_ = new ClipRecordListContentView(appState, modelContext_, this);
    rebuildBar();
    dockEdgeObservation_ = SettingsStore::shared().observe(SettingsKeys::panelDockEdge, this,
                                                           [this](const PanelDockEdge& edge) {
                                                               // An unchanged edge must not rebuild the bar, which
                                                               // would throw away the state of its controls.
                                                               if (edge != panelDockEdge_) {
                                                                   panelDockEdge_ = edge;
                                                                   rebuildBar();
                                                               }
                                                           });
}

void ClipRecordListView::setPanelDockEdge(PanelDockEdge edge) {
    // Ends the following of the setting: from here on the edge is the one given by the caller, and
    // a later change of the setting does not replace it.
    dockEdgeObservation_.remove();
    panelDockEdge_ = edge;
    content_->setPanelDockEdge(edge);
    rebuildBar();
}

void ClipRecordListView::rebuildBar() {
    // Deletes the old bar with all its controls, so a pointer taken from bar() or from the bar's
    // own accessors does not outlive this call. On the first call bar_ is null and the delete does
    // nothing.
    delete bar_;
    if (panelDockEdge_.isVertical()) {
        bar_ = new VerticalBottomBar(appState_, modelContext_, this);
    } else {
        bar_ = new HorizontalToolbar(appState_, modelContext_, this);
    }
    // A child created after its parent is on screen stays hidden until it is shown explicitly.
    bar_->show();
    bar_->raise();
    layoutBar();
}

void ClipRecordListView::layoutBar() {
    if (!bar_) {
        return;
    }
    // The vertical edges' bar keeps its present height when that exceeds barHeight; the horizontal
    // toolbar has one fixed height.
    const int height = panelDockEdge_.isVertical() ? std::max(bar_->height(), int(VerticalBottomBar::barHeight))
                                                   : int(HorizontalToolbar::barHeight);
    bar_->setGeometry(0, 0, width(), height);
}

void ClipRecordListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
    layoutBar();
}

MainWindow::MainWindow(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent)
    : QWidget(parent), appState_(appState) {
    setObjectName(QStringLiteral("MainWindow"));
    // Created before the list, so it lies beneath it: later siblings are stacked on top.
    backdrop_ = new MainWindowBackdropView(this);
    listView_ = new ClipRecordListView(appState, std::move(modelContext), this);

    onShortcut(this, QStringLiteral("⌘,"), [] {
        MainWindowMenuButton::openPreferencesWindow();
        hidePanel();
    }, appState_);
    onShortcut(this, QStringLiteral("Esc"), [] { hidePanel(); }, appState_);
    onShortcut(this, QStringLiteral("⌘F"), [] { Notifications::post(Notifications::SearchBoxRequestFocus{}); },
               appState_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backdrop_->setGeometry(rect());
    listView_->setGeometry(rect());
    // Nothing of the panel's content is drawn or clicked outside its rounded outline.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

// Reached by presses that no child accepted, whichever the button.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    Notifications::post(Notifications::MainWindowClicked{});
    Notifications::post(Notifications::SearchBoxLostFocus{});
    QWidget::mousePressEvent(event);
}
