#pragma once

#include "Models/ClipSpace.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class ClipRecordQueries;
class QLineEdit;
class QVBoxLayout;

// The bar of a panel docked at the left or right edge: a space switcher (a
// wide capsule showing the selected space's name that opens a list of the
// history and every space) and a round "+" button that opens a small panel
// to create a space.
class VerticalBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;
    // The history row's name in every language.
    static QString historyRowName();

    VerticalBottomBar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext, QWidget* parent = nullptr);

    QPushButton* switcherButton() const { return switcherButton_; }
    QPushButton* createSpaceButton() const { return createButton_; }
    QWidget* switcherPanel() const { return switcherPanel_; }
    QWidget* createSpacePanel() const { return createPanel_; }
    QLineEdit* spaceNameField() const { return nameField_; }
    QPushButton* createButton() const { return createConfirmButton_; }
    bool isPanelVisible() const { return isPanelVisible_; }
    bool isCreateSpacePanelVisible() const { return isCreateSpacePanelVisible_; }
    // The spaces offered, as the store lists them now.
    const QList<ClipSpace>& availableSpaces() const { return availableSpaces_; }

    void toggleSwitcher();
    void toggleCreateSpacePanel();
    void selectSpace(const ClipSpace& space);
    void createNewSpace();
    void closeCreateSpacePanel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reloadSpaces();
    void rebuildSwitcherPanel();
    void updateSwitcherTitle();
    void updateCreateEnabled();
    void relayout();

    QPointer<AppState> appState_;
    std::shared_ptr<ClipRecordQueries> modelContext_;
    QList<ClipSpace> availableSpaces_;
    QPushButton* switcherButton_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QWidget* switcherPanel_ = nullptr;
    QVBoxLayout* switcherRows_ = nullptr;
    QWidget* createPanel_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QPushButton* createConfirmButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool isPanelVisible_ = false;
    bool isCreateSpacePanelVisible_ = false;
};

// A bar with a search and a menu button that no layout shows; both buttons
// only write a line to standard output.
class VerticalTopBar : public QWidget {
    Q_OBJECT
public:
    explicit VerticalTopBar(QWidget* parent = nullptr);
};
