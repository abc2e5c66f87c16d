/*
 * Lays out the picker and wires it so that state_ stands between the controls. Typed text becomes
 * the state's query, and queryDidChange() answers by switching the page and starting a search,
 * whose results return through the state to the results grid. Scrolling the sections moves the
 * highlighted category, while a category button works the other way round and scrolls the list.
 * Both directions share scrollingProgrammatically_, so a jump made by a button is not read back as
 * scrolling by the user.
 */
#include "Views/Components/EmojiPicker/EmojiPickerView.h"

#include "Utils/Images/SymbolImages.h"
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"
#include "Views/Components/EmojiPicker/EmojiGridView.h"
#include "Views/Components/EmojiPicker/EmojiPicker.h"
#include "Views/Components/EmojiPicker/EmojiPickerState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor secondaryColor(const QWidget& w) { return w.palette().color(QPalette::PlaceholderText); }
QColor accentColor(const QWidget& w) { return w.palette().color(QPalette::Highlight); }

QScrollArea* makeScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // QScrollArea::setWidget() turns autoFillBackground on for its content, so it has to be turned
    // off after that call, not before.
    content->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

EmojiPickerView::EmojiPickerView(std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent), onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("EmojiPickerView"));
    state_ = new EmojiPickerState(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Search bar: glass, field and clear control in a capsule.
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(12, 12, 12, 12);
    searchBar_ = new QWidget(top);
    searchBar_->setObjectName(QStringLiteral("EmojiSearchBar"));
    // The bar is a plain QWidget whose capsule is drawn in eventFilter(); that needs the filter
    // here for painting and on the field for focus changes.
    searchBar_->installEventFilter(this);
    auto* row = new QHBoxLayout(searchBar_);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    auto* glass = new QLabel(searchBar_);
    glass->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("magnifyingglass"), 14, secondaryColor(*this))));
    row->addWidget(glass);
    searchField_ = new QLineEdit(searchBar_);
    searchField_->setObjectName(QStringLiteral("EmojiSearchField"));
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(QStringLiteral("搜索"));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    searchField_->installEventFilter(this);
    row->addWidget(searchField_, 1);
    clearButton_ = new QToolButton(searchBar_);
    clearButton_->setObjectName(QStringLiteral("EmojiSearchClearButton"));
    clearButton_->setAutoRaise(true);
    // Taking no focus, the button leaves the keyboard in the search field when clicked, so typing
    // can go on.
    clearButton_->setFocusPolicy(Qt::NoFocus);
    clearButton_->setCursor(Qt::PointingHandCursor);
    clearButton_->setIcon(QIcon(QPixmap::fromImage(
        SymbolImages::image(QStringLiteral("xmark.circle.fill"), 14, secondaryColor(*this)))));
    clearButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    clearButton_->hide();
    row->addWidget(clearButton_);
    topLayout->addWidget(searchBar_);
    root->addWidget(top);

    // Content: the sections, or the results of a query.
    content_ = new QStackedWidget(this);
    // Created without a parent: makeScrollArea() hands each grid to its scroll area, which then
    // owns it.
    sectionsGrid_ = new EmojiGridView({6, 16, 12, 12});
    QList<EmojiGridView::Section> sections;
    for (const EmojiCategoryItem& item : EmojiCategoryItem::all()) {
        sections.append({item.title, item.emojis});
    }
    sectionsGrid_->setSections(sections);
    resultsGrid_ = new EmojiGridView({0, 0, 12, 0});
    auto pick = [this](const QString& emoji) {
        if (onPick_) {
            onPick_(emoji);
        }
    };
    sectionsGrid_->onPick = pick;
    resultsGrid_->onPick = pick;
    sectionsScroll_ = makeScrollArea(sectionsGrid_, content_);
    resultsScroll_ = makeScrollArea(resultsGrid_, content_);
    content_->addWidget(sectionsScroll_);
    content_->addWidget(resultsScroll_);
    root->addWidget(content_, 1);
    connect(sectionsScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScrollPosition(); });

    // Bottom bar: one button per section.
    auto* bottom = new QWidget(this);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->setSpacing(6);
    // Buttons are appended in the order of EmojiCategoryItem::all(). updateButtons() pairs them
    // with the items by position, while categoryButton() looks them up by position in
    // allEmojiCategoryCases(), so the two lists have to keep the same order.
    for (const EmojiCategoryItem& item : EmojiCategoryItem::all()) {
        auto* button = new QToolButton(bottom);
        button->setObjectName(QStringLiteral("EmojiCategoryButton_") + rawValue(item.id));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        button->setToolTip(item.title);
        const EmojiCategory category = item.id;
        connect(button, &QToolButton::clicked, this, [this, category] { selectCategory(category); });
        buttons->addWidget(button, 1);
        categoryButtons_.append(button);
    }
    root->addWidget(bottom);

    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { state_->setQuery(text); });
    connect(clearButton_, &QToolButton::clicked, this, [this] { clearQuery(); });
    connect(state_, &EmojiPickerState::queryChanged, this, [this] { queryDidChange(); });
    connect(state_, &EmojiPickerState::selectedCategoryChanged, this, [this] { updateButtons(); });
    connect(state_, &EmojiPickerState::searchResultsChanged, this,
            [this] { resultsGrid_->setSections({{QString(), state_->searchResults()}}); });
    // The state's signals fire on changes only, so the first icons and the initial highlight have
    // to be set here.
    updateButtons();
}

QAbstractButton* EmojiPickerView::categoryButton(EmojiCategory category) const {
    const qsizetype index = allEmojiCategoryCases().indexOf(category);
    return index >= 0 && index < categoryButtons_.size() ? categoryButtons_[index] : nullptr;
}

bool EmojiPickerView::showsSections() const { return content_->currentWidget() == sectionsScroll_; }

// A typed query, even one of spaces only, turns the highlight off for whichever section is
// selected.
bool EmojiPickerView::isCategoryHighlighted(EmojiCategory category) const {
    return state_->query().isEmpty() && state_->selectedCategory() == category;
}

void EmojiPickerView::selectCategory(EmojiCategory category) {
    // The query is emptied first, which brings the sections page back and allows the highlight to
    // show.
    state_->setQuery(QString());
    state_->setSelectedCategory(category);
    scrollCategory_ = category;
    const qsizetype section = allEmojiCategoryCases().indexOf(category);
    // setValue() runs followScrollPosition() before it returns. The scroll bar limits the value to
    // its maximum, so for a short last section an earlier one can stay at the top; without the
    // flag that one would replace the chosen category.
    scrollingProgrammatically_ = true;
    sectionsScroll_->verticalScrollBar()->setValue(sectionsGrid_->sectionTop(int(section)));
    scrollingProgrammatically_ = false;
    updateButtons();
}

void EmojiPickerView::clearQuery() {
    state_->setQuery(QString());
    state_->setSearchResults({});
}

void EmojiPickerView::queryDidChange() {
    const QString query = state_->query();
    // The field lags behind only when code set the query, as clearQuery() does. setText() then
    // calls setQuery() with the same text, which emits nothing, so the loop stops there.
    if (searchField_->text() != query) {
        searchField_->setText(query);
    }
    clearButton_->setVisible(!query.isEmpty());
    // The untrimmed query picks the page, the trimmed one the search: two spaces open the results
    // page with nothing in it and show the clear button.
    content_->setCurrentWidget(query.isEmpty() ? sectionsScroll_ : resultsScroll_);
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        state_->setSearchResults({});
    } else {
        // The search can finish after the view is gone; the QPointer is null by then and the
        // answer is ignored. Until an answer comes, the grid keeps the previous results.
        QPointer<EmojiPickerView> self(this);
        EmojiPicker::searchAsync(trimmed, [self, trimmed](const QStringList& results) {
            // Older answers that arrive after the query moved on are dropped.
            if (self && self->state_->query().trimmed() == trimmed) {
                self->state_->setSearchResults(results);
            }
        });
    }
    updateButtons();
}

void EmojiPickerView::followScrollPosition() {
    const int section = sectionsGrid_->sectionAt(sectionsScroll_->verticalScrollBar()->value() + 1);
    if (section < 0 || section >= allEmojiCategoryCases().size()) {
        return;
    }
    const EmojiCategory category = allEmojiCategoryCases()[section];
    if (scrollingProgrammatically_) {
        return;
    }
    // scrollCategory_ follows the list even while a query is typed; the selected category moves
    // only when there is none.
    scrollCategory_ = category;
    if (state_->query().isEmpty()) {
        state_->setSelectedCategory(category);
    }
}

// The tint is part of the pixmap, so a new highlight means new icons both for the button that
// gains it and for the one that loses it.
void EmojiPickerView::updateButtons() {
    const QList<EmojiCategoryItem>& items = EmojiCategoryItem::all();
    for (int i = 0; i < categoryButtons_.size() && i < items.size(); ++i) {
        const QColor tint = isCategoryHighlighted(items[i].id) ? accentColor(*this) : secondaryColor(*this);
        categoryButtons_[i]->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(items[i].icon, 13, tint))));
        categoryButtons_[i]->setProperty("highlighted", isCategoryHighlighted(items[i].id));
    }
}

// Starts loading the keywords as the picker appears, ahead of the first typed letter.
void EmojiPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EmojiPicker::preloadKeywordsIfNeeded();
}

bool EmojiPickerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        searchBar_->update();
    }
    if (watched == searchBar_ && event->type() == QEvent::Paint) {
        QPainter painter(searchBar_);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 1 leaves room for the focus outline, whose pen is 2 wide and centred on the
        // path. A bar 34 high gives a frame 32 high and round ends of radius 16.
        const QRectF frame = QRectF(searchBar_->rect()).adjusted(1, 1, -1, -1);
        QPainterPath capsule;
        capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        QColor fill = secondaryColor(*this);
        fill.setAlphaF(0.12f);
        painter.fillPath(capsule, fill);
        if (searchField_->hasFocus()) {
            QColor outline = accentColor(*this);
            outline.setAlphaF(0.5f);
            QPen pen(outline, 2);
            painter.strokePath(capsule, pen);
        }
    }
    // The base class returns false, so the watched widget still receives its event after the
    // drawing here.
    return QWidget::eventFilter(watched, event);
}
