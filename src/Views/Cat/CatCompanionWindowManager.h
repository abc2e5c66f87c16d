#pragma once

#include "Views/Cat/CatCompanionPanel.h"
#include "Storage/Settings/CatCompanionVariant.h"
#include "Storage/Settings/SettingsStore.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QAbstractAnimation;

// Keeps the optional cat on the main panel's top edge. Follows the settings
// "showCatCompanion" and "catCompanionVariant", slides the cat up from below
// the screen when the main panel shows and down when it hides, picks a fresh
// action for each appearance, and gives the cat's window animated content
// only while it is shown. The main-window manager drives it; main thread only.
class CatCompanionWindowManager : public QObject {
    Q_OBJECT
public:
    explicit CatCompanionWindowManager(QObject* parent = nullptr);
    ~CatCompanionWindowManager() override;

    // Makes `parent` (the main panel) the window the cat stands on, creates
    // the cat's window when the cat is on, and places it.
    void attach(QWidget* parent);
    // Picks a new random action for the next appearance.
    void selectRandomAction();
    // Shows or hides the cat for the setting and the parent's visibility.
    void refreshVisibility(bool animated, bool movesFromBottom);
    // Hides the cat (sliding down when animated and shown).
    void hideWindow(bool animated);

    bool showCatCompanion() const { return showCatCompanion_; }
    CatCompanionVariant variant() const { return variant_; }
    int actionID() const { return actionID_; }
    CatCompanionPanel* window() const { return window_; }
    QWidget* parentWindow() const { return parentWindow_; }
    quint64 animationID() const { return animationID_; }
    bool isAnimating() const;

    static constexpr double showDuration = 0.22;
    static constexpr double hideDuration = 0.2;
    static constexpr int companionSide = 32;

private:
    void setupDefaultsObservers();
    void showWindow(CatCompanionPanel* panel, QWidget* parent, bool animated, bool movesFromBottom);
    void installAnimationContent(CatCompanionPanel* panel);
    void suspendAnimationContent();
    void stopRunningAnimation();
    QRect screenFrame(QWidget* window) const;
    QRect visibleFrame(QWidget* window) const;

    bool showCatCompanion_ = false;
    CatCompanionVariant variant_;
    int actionID_ = 1;
    QPointer<CatCompanionPanel> window_;
    QPointer<QWidget> parentWindow_;
    std::vector<SettingsObservation> defaultsObservers_;
    quint64 animationID_ = 0;
    QPointer<QAbstractAnimation> animation_;
};
