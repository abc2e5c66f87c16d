#pragma once

#include <QWidget>

#include <memory>

class AppState;
class ClipRecordQueries;
class MainWindowMenuButton;
class SearchBox;
class SpaceTabBar;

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

// The bar of a panel docked at the top or bottom: the spaces bar on the left,
// the search box and the menu button at the right end; 8 points of padding.
class HorizontalToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;

    HorizontalToolbar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);

    SpaceTabBar* spaceTabBar() const { return spaceTabBar_; }
    SearchBox* searchBox() const { return searchBox_; }
    MainWindowMenuButton* menuButton() const { return menuButton_; }

private:
    SpaceTabBar* spaceTabBar_ = nullptr;
    SearchBox* searchBox_ = nullptr;
    MainWindowMenuButton* menuButton_ = nullptr;
};
