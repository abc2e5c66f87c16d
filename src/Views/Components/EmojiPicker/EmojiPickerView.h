#pragma once

#include "Views/Components/EmojiPicker/EmojiCategory.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class EmojiGridView;
class EmojiPickerState;
class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The emoji picker: a search field on top, the eight sections of the table
// (or, while a query is typed, the search results) in the middle and a row of
// section buttons at the bottom. A click on an emoji hands it to onPick; the
// view stores nothing itself. It fills whatever size it is given.
class EmojiPickerView : public QWidget {
    Q_OBJECT
public:
    explicit EmojiPickerView(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);

    EmojiPickerState* state() const { return state_; }
    QLineEdit* searchField() const { return searchField_; }
    QToolButton* clearButton() const { return clearButton_; }
    QAbstractButton* categoryButton(EmojiCategory category) const;
    EmojiGridView* sectionsGrid() const { return sectionsGrid_; }
    QScrollArea* sectionsScrollArea() const { return sectionsScroll_; }
    // The list of sections is shown (no query typed).
    bool showsSections() const;
    // The section at the top of the list.
    std::optional<EmojiCategory> scrollCategory() const { return scrollCategory_; }
    // Whether a category button is drawn in the accent colour.
    bool isCategoryHighlighted(EmojiCategory category) const;

    void selectCategory(EmojiCategory category);
    void clearQuery();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void queryDidChange();
    void followScrollPosition();
    void updateButtons();

    std::function<void(const QString&)> onPick_;
    EmojiPickerState* state_ = nullptr;
    QWidget* searchBar_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QScrollArea* sectionsScroll_ = nullptr;
    QScrollArea* resultsScroll_ = nullptr;
    EmojiGridView* sectionsGrid_ = nullptr;
    EmojiGridView* resultsGrid_ = nullptr;
    QList<QToolButton*> categoryButtons_;
    std::optional<EmojiCategory> scrollCategory_;
    bool scrollingProgrammatically_ = false;
};
