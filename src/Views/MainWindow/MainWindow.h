#pragma once

#include "Storage/Settings/PanelDockEdge.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppState;
class ClipRecordListContentView;
class ClipRecordQueries;
class MainWindowBackdropView;

// The clip list with the bar of the current docking edge laid over its top:
// the horizontal toolbar for the top and bottom edges, the vertical bottom
// bar for the left and right edges. Follows the setting while shown.
class ClipRecordListView : public QWidget {
    Q_OBJECT
public:
    ClipRecordListView(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);

    ClipRecordListContentView* contentView() const { return content_; }
    QWidget* bar() const { return bar_; }
    PanelDockEdge panelDockEdge() const { return panelDockEdge_; }
    void setPanelDockEdge(PanelDockEdge edge);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildBar();
    void layoutBar();

    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;
    ClipRecordListContentView* content_ = nullptr;
    QWidget* bar_ = nullptr;
    PanelDockEdge panelDockEdge_;
    NotificationObserverToken dockEdgeObservation_;
};

// The root of the main panel: the clip list over the panel's backdrop, clipped
// to a rounded rectangle. A click on the panel's background takes the focus
// from the search field. Keys: Control+comma opens the preferences and hides
// the panel, Escape hides it, Control+F focuses the search field.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 26;

    MainWindow(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);

    ClipRecordListView* listView() const { return listView_; }
    MainWindowBackdropView* backdrop() const { return backdrop_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    AppState* appState_;
    MainWindowBackdropView* backdrop_ = nullptr;
    ClipRecordListView* listView_ = nullptr;
};
