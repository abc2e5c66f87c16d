#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class ClipRecordQueries;
class MainWindowMenuButton;
class SearchBox;

// Lets clicks through a bar's empty parts to the cards below it: the bar
// takes pointer events only where its visible children are, and keeps that
// shape while they move, resize, show or hide.
class BarMaskFollower : public QObject {
    Q_OBJECT
public:
    explicit BarMaskFollower(QWidget* bar);
    void track(QWidget* child);
    void update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* bar_;
};

// Stands in for the spaces bar until it is mounted: the history tab alone.
// Clicking it while the history is shown scrolls the list to its top;
// otherwise it shows the history. Either way it leaves search mode.
class HistoryTabButton : public QPushButton {
    Q_OBJECT
public:
    explicit HistoryTabButton(AppState* appState, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState* appState_;
};

// The bar of a panel docked at the top or bottom: the spaces bar on the left,
// the search box and the menu button at the right end; 8 points of padding.
class HorizontalToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;

    // Builds the spaces bar. Without one, the history tab stands alone.
    using SpaceTabBarFactory = std::function<QWidget*(AppState*, std::shared_ptr<ClipRecordQueries>)>;
    static void setSpaceTabBarFactory(SpaceTabBarFactory factory);

    HorizontalToolbar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);

    QWidget* spaceTabBar() const { return spaceTabBar_; }
    SearchBox* searchBox() const { return searchBox_; }
    MainWindowMenuButton* menuButton() const { return menuButton_; }

private:
    QWidget* spaceTabBar_ = nullptr;
    SearchBox* searchBox_ = nullptr;
    MainWindowMenuButton* menuButton_ = nullptr;
};
