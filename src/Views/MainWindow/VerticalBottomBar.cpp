/*
 * Lets the user switch between the clipboard history and the spaces, and create new spaces. Spaces
 * flow from the record queries through reloadSpaces into availableSpaces_, and from there into the
 * rows of the switcher panel. A click on a row goes through selectSpace to AppState, whose change
 * signal refreshes the title and the rows. A new name goes to the storage service, and the list
 * catches up when the store reports a commit. Two flags hold which panels are open; the methods
 * that change them end in relayout, which places the children and sets the bar's height.
 */
#include "Views/MainWindow/VerticalBottomBar.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Shell/Services.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Components/BarCapsule.h"
#include "Views/MainWindow/HorizontalToolbar.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

PELU_LOGGING_CATEGORY(lcVerticalBottomBar, "vertical-bottom-bar")

namespace {

// Flushes after each line, so the text appears at once even when standard output is a pipe and
// therefore fully buffered.
void printLine(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The bar's capsules are opaque: cards scrolled under the bar do not show through.
QString glassStyle(const QString& selector, int radius, const QWidget& reference) {
    // The calls to arg fill %1, %2 and %3 in number order, not in the order they stand in the
    // text: the colour comes last although it is used before the radius. HexRgb leaves out the
    // alpha channel, which keeps the background opaque.
    return QStringLiteral("%1 { background: %3; border: 1px solid rgba(0,0,0,28); border-radius: %2px; }")
        .arg(selector)
        .arg(radius)
        .arg(BarCapsule::background(reference).name(QColor::HexRgb));
}

// One row of the switcher panel.
QPushButton* makeSpaceItem(const QString& name, bool isSelected, QWidget* parent) {
    // The row is a button with its own layout of labels, because a button's built-in icon and text
    // could not place the check mark at the right edge. The caller connects the click and adds the
    // row to a layout.
    auto* row = new QPushButton(parent);
    row->setObjectName(isSelected ? QStringLiteral("SpaceItemSelected") : QStringLiteral("SpaceItem"));
    row->setFixedHeight(32);
    row->setFocusPolicy(Qt::NoFocus);
    row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    const QColor tint = isSelected ? row->palette().color(QPalette::Highlight) : row->palette().color(QPalette::WindowText);
    auto* icon = new QLabel(row);
    icon->setFixedSize(16, 16);
    icon->setPixmap(QPixmap::fromImage(
        SymbolImages::image(isSelected ? QStringLiteral("folder.fill") : QStringLiteral("folder"), 12, tint)));
    layout->addWidget(icon);
    auto* label = new QLabel(row);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(isSelected ? QFont::DemiBold : QFont::Medium);
    label->setFont(font);
    // Elision measures with the label's current font, so the size and weight have to be set before
    // this. A name wider than 130 pixels is cut and ends in an ellipsis.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 130));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, tint);
    label->setPalette(palette);
    layout->addWidget(label);
    layout->addStretch(1);
    if (isSelected) {
        auto* check = new QLabel(row);
        check->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("checkmark"), 11, tint)));
        layout->addWidget(check);
    }
    QColor fill = tint;
    // An unselected row gets the same style with alpha 0, which leaves its background fully
    // transparent.
    fill.setAlphaF(isSelected ? 0.1f : 0.0f);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: rgba(%1,%2,%3,%4); }")
                           .arg(fill.red())
                           .arg(fill.green())
                           .arg(fill.blue())
                           .arg(fill.alpha()));
    return row;
}

}  // namespace

// Only the row in the panel uses this fixed text; the switcher button takes the history's name
// from L10n in updateSwitcherTitle.
QString VerticalBottomBar::historyRowName() { return QStringLiteral("剪贴板"); }

// Both appState and modelContext may be null: the bar then shows the history as selected, or
// offers no spaces. The child widgets are created first, because the text, reload and layout calls
// at the end use them.
VerticalBottomBar::VerticalBottomBar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                                     QWidget* parent)
    : QWidget(parent), appState_(appState), modelContext_(std::move(modelContext)) {
    setObjectName(QStringLiteral("VerticalBottomBar"));

    switcherButton_ = new QPushButton(this);
    switcherButton_->setObjectName(QStringLiteral("SpaceSwitcherButton"));
    switcherButton_->setFocusPolicy(Qt::NoFocus);
    switcherButton_->setCursor(Qt::PointingHandCursor);
    QFont titleFont = switcherButton_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    switcherButton_->setFont(titleFont);
    // A radius of 18 is half the button's height of 36, which makes the ends half circles.
    switcherButton_->setStyleSheet(glassStyle(QStringLiteral("QPushButton"), 18, *this) +
                                   QStringLiteral(" QPushButton { text-align: left; padding-left: 14px; }"));
    connect(switcherButton_, &QPushButton::clicked, this, [this] {
        printLine("🔄 Space Switcher clicked");
        toggleSwitcher();
    });

    createButton_ = new QPushButton(this);
    createButton_->setObjectName(QStringLiteral("CreateSpaceButton"));
    createButton_->setFixedSize(36, 36);
    createButton_->setFocusPolicy(Qt::NoFocus);
    createButton_->setCursor(Qt::PointingHandCursor);
    createButton_->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("plus"), 13))));
    createButton_->setStyleSheet(glassStyle(QStringLiteral("QPushButton"), 18, *this));
    connect(createButton_, &QPushButton::clicked, this, [this] {
        printLine("➕ Create Space Button pressed");
        toggleCreateSpacePanel();
    });

    // The switcher panel: the history row, a divider and one row per space.
    switcherPanel_ = new QFrame(this);
    switcherPanel_->setObjectName(QStringLiteral("SpaceSwitcherPanel"));
    // The selector names this one object, so the background and border do not cascade to the rows
    // and labels inside the panel.
    switcherPanel_->setStyleSheet(glassStyle(QStringLiteral("#SpaceSwitcherPanel"), 16, *this));
    switcherRows_ = new QVBoxLayout(switcherPanel_);
    switcherRows_->setContentsMargins(8, 8, 8, 8);
    switcherRows_->setSpacing(4);
    switcherPanel_->hide();

    // The create panel: name field and close button, then Cancel and Create.
    createPanel_ = new QFrame(this);
    createPanel_->setObjectName(QStringLiteral("CreateSpacePanel"));
    createPanel_->setStyleSheet(glassStyle(QStringLiteral("#CreateSpacePanel"), 16, *this));
    auto* createLayout = new QVBoxLayout(createPanel_);
    createLayout->setContentsMargins(12, 12, 12, 12);
    createLayout->setSpacing(8);
    auto* firstRow = new QHBoxLayout();
    nameField_ = new QLineEdit(createPanel_);
    nameField_->setFrame(false);
    nameField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    QFont nameFont = nameField_->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    nameField_->setFont(nameFont);
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { createNewSpace(); });
    // Typing is what switches the Create button on and off; the constructor calls the same method
    // once at its end to set the state for the empty field.
    connect(nameField_, &QLineEdit::textChanged, this, [this] { updateCreateEnabled(); });
    firstRow->addWidget(nameField_, 1);
    auto* closeButton = new QPushButton(createPanel_);
    closeButton->setFlat(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("xmark"), 11))));
    connect(closeButton, &QPushButton::clicked, this, [this] { closeCreateSpacePanel(); });
    firstRow->addWidget(closeButton);
    createLayout->addLayout(firstRow);
    auto* secondRow = new QHBoxLayout();
    secondRow->addStretch(1);
    cancelButton_ = new QPushButton(createPanel_);
    cancelButton_->setFlat(true);
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { closeCreateSpacePanel(); });
    secondRow->addWidget(cancelButton_);
    createConfirmButton_ = new QPushButton(createPanel_);
    createConfirmButton_->setDefault(true);
    createConfirmButton_->setFocusPolicy(Qt::NoFocus);
    connect(createConfirmButton_, &QPushButton::clicked, this, [this] { createNewSpace(); });
    secondRow->addWidget(createConfirmButton_);
    createLayout->addLayout(secondRow);
    // The content area is 240 x 80, and the layout's margin of 12 on each side adds 24 both ways:
    // 264 x 104.
    createPanel_->setFixedSize(240 + 24, 80 + 24);
    createPanel_->hide();

    // Runs once now and again on each language change. It touches the name field and both text
    // buttons, so it must come after they are created.
    auto applyTexts = [this] {
        L10n& l10n = L10n::shared();
        nameField_->setPlaceholderText(l10n.text(QStringLiteral("general.space_name")));
        cancelButton_->setText(l10n.text(QStringLiteral("general.cancel")));
        createConfirmButton_->setText(l10n.text(QStringLiteral("general.create")));
        updateSwitcherTitle();
    };
    applyTexts();
    connect(&L10n::shared(), &L10n::languageChanged, this, applyTexts);
    if (appState_) {
        connect(appState_, &AppState::selectedClipSpaceChanged, this, [this] {
            updateSwitcherTitle();
            rebuildSwitcherPanel();
        });
    }
    // The list is refreshed only by this signal once the bar is built. A commit that leaves the
    // spaces as they were ends in the early return of reloadSpaces and keeps the existing rows.
    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this] { reloadSpaces(); });
    auto* mask = new BarMaskFollower(this);
    // The casts give the braced list a single element type; a mix of QPushButton and QWidget
    // pointers would not compile here.
    for (QWidget* child : {static_cast<QWidget*>(switcherButton_), static_cast<QWidget*>(createButton_),
                           switcherPanel_, createPanel_}) {
        mask->track(child);
    }
    reloadSpaces();
    updateSwitcherTitle();
    updateCreateEnabled();
    relayout();
}

void VerticalBottomBar::reloadSpaces() {
    const QList<ClipSpace> spaces = modelContext_ ? modelContext_->spaces() : QList<ClipSpace>();
    // The selected space is a copy: a rename shows on the switcher at once.
    if (appState_) {
        for (const ClipSpace& space : spaces) {
            // Matches by id, then compares the whole value, so the selection is set again only if
            // the stored space really differs. Without the second test each commit would set it
            // anew.
            if (space.id == appState_->selectedClipSpace().id && !(space == appState_->selectedClipSpace())) {
                appState_->setSelectedClipSpace(space);
            }
        }
    }
    // The row count matters on the first call: with no spaces stored both lists are empty and
    // equal, yet the panel still needs its history row. After the first build the count is at
    // least 1.
    if (spaces == availableSpaces_ && switcherRows_->count() > 0) {
        return;
    }
    availableSpaces_ = spaces;
    rebuildSwitcherPanel();
}

void VerticalBottomBar::updateSwitcherTitle() {
    // The const reference keeps the result alive to the end of the method even if the conditional
    // expression yields a temporary.
    const ClipSpace& selected = appState_ ? appState_->selectedClipSpace() : historyClipSpace();
    // The history's name in the language shown now.
    switcherButton_->setText(selected.id == historyClipSpaceID()
                                 ? L10n::shared().text(QStringLiteral("general.history_space_name"))
                                 : selected.name);
}

void VerticalBottomBar::rebuildSwitcherPanel() {
    // Deleting a layout item does not delete the widget it manages, so both are deleted, the
    // widget first because it is reached through the item.
    while (QLayoutItem* item = switcherRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QUuid selected = appState_ ? appState_->selectedClipSpace().id : historyClipSpaceID();
    QPushButton* history = makeSpaceItem(historyRowName(), selected == historyClipSpaceID(), switcherPanel_);
    connect(history, &QPushButton::clicked, this, [this] { selectSpace(historyClipSpace()); });
    switcherRows_->addWidget(history);
    if (!availableSpaces_.isEmpty()) {
        auto* divider = new QFrame(switcherPanel_);
        divider->setObjectName(QStringLiteral("SpaceSwitcherDivider"));
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,77); margin: 0 8px;"));
        switcherRows_->addWidget(divider);
    }
    for (const ClipSpace& space : std::as_const(availableSpaces_)) {
        QPushButton* row = makeSpaceItem(space.name, selected == space.id, switcherPanel_);
        // The handler captures its own copy of the space, so it does not depend on
        // availableSpaces_, which reloadSpaces replaces.
        connect(row, &QPushButton::clicked, this, [this, space] { selectSpace(space); });
        switcherRows_->addWidget(row);
    }
    // Rows are 200 wide plus the layout's margin of 8 on each side. The width is fixed and the
    // rows are in place before adjustSize works out the height, which relayout then reads.
    switcherPanel_->setFixedWidth(200 + 16);
    switcherPanel_->adjustSize();
    relayout();
}

// Leaves the create panel alone: both panels may be open together, and relayout stacks them.
void VerticalBottomBar::toggleSwitcher() {
    isPanelVisible_ = !isPanelVisible_;
    switcherPanel_->setVisible(isPanelVisible_);
    relayout();
}

void VerticalBottomBar::toggleCreateSpacePanel() {
    isCreateSpacePanelVisible_ = !isCreateSpacePanelVisible_;
    createPanel_->setVisible(isCreateSpacePanelVisible_);
    if (isCreateSpacePanelVisible_) {
        // Clearing on opening drops a name left behind by Cancel, and the resulting textChanged
        // disables the Create button again.
        nameField_->clear();
        nameField_->setFocus(Qt::OtherFocusReason);
    }
    relayout();
}

// Sets the closed state instead of toggling it, so a second call does no harm. That can happen
// when createNewSpace finishes after the user has already closed the panel.
void VerticalBottomBar::closeCreateSpacePanel() {
    isCreateSpacePanelVisible_ = false;
    createPanel_->hide();
    relayout();
}

// Serves the history row and the space rows alike. The switcher closes even when there is no
// AppState to receive the choice.
void VerticalBottomBar::selectSpace(const ClipSpace& space) {
    if (appState_) {
        appState_->setSelectedClipSpace(space);
        appState_->exitSearchMode();
    }
    isPanelVisible_ = false;
    switcherPanel_->hide();
    relayout();
}

void VerticalBottomBar::updateCreateEnabled() {
    createConfirmButton_->setEnabled(!nameField_->text().trimmed().isEmpty());
}

void VerticalBottomBar::createNewSpace() {
    const QString name = nameField_->text().trimmed();
    // The Return key reaches this method without going through the Create button, so its disabled
    // state does not keep out a name such as "   ", which trims to nothing.
    if (name.isEmpty()) {
        qCWarning(lcVerticalBottomBar) << "⚠️ Space 名称不能为空";
        return;
    }
    qCInfo(lcVerticalBottomBar).noquote() << "➕ 开始创建新的 Space: " + name;
    Services* services = Services::shared();
    if (!services || !services->clipSpaceStorageService) {
        qCCritical(lcVerticalBottomBar) << "❌ 创建 Space 失败";
        return;
    }
    // The result may arrive after the bar is destroyed. The continuation is tied to qApp, so it
    // still runs and logs the outcome, and the QPointer tells it whether there is still a panel to
    // close.
    QPointer<VerticalBottomBar> self(this);
    services->clipSpaceStorageService->createSpace(name, QString(), IconType::emoji)
        .then(qApp, [self, name](const std::optional<QUuid>& id) {
            // On failure the panel stays open with the typed name, so the user can try again.
            if (!id) {
                qCCritical(lcVerticalBottomBar) << "❌ 创建 Space 失败";
                return;
            }
            qCInfo(lcVerticalBottomBar).noquote() << "✅ 成功创建新的 Space: " + name;
            if (self) {
                self->closeCreateSpacePanel();
                self->nameField_->clear();
            }
        });
}

void VerticalBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void VerticalBottomBar::relayout() {
    // The bar row, then the open panels below it, inside the panel.
    const int w = width();
    // The 16 is the margin of 8 at both ends, 36 the round button and 6 the gap. At a width of 264
    // the switcher spans 8 to 214 and the round button starts at 220. The lower bound keeps the
    // switcher at least 36 wide.
    switcherButton_->setGeometry(8, 8, std::max(36, w - 16 - 36 - 6), 36);
    createButton_->setGeometry(w - 8 - 36, 8, 36, 36);
    // y is where the next open panel goes and finally the bar's height. With only the create panel
    // open it grows from 52 to 52 + 104 + 8 = 164; with both open, the create panel sits under the
    // switcher panel.
    int y = barHeight;
    if (isPanelVisible_) {
        switcherPanel_->move(8, y);
        switcherPanel_->raise();
        y += switcherPanel_->height() + 8;
    }
    if (isCreateSpacePanelVisible_) {
        createPanel_->move(std::max(0, w - 8 - createPanel_->width()), y);
        createPanel_->raise();
        y += createPanel_->height() + 8;
    }
    const int wanted = y;
    // Setting the height triggers resizeEvent, which calls this method again. The test ends that
    // cycle, since the second pass finds the height already right.
    if (height() != wanted) {
        setFixedHeight(wanted);
    }
}

VerticalTopBar::VerticalTopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VerticalTopBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Captures this to parent the buttons to the bar and to take the capsule colour from it.
    auto makeButton = [this](const char* symbolName) {
        auto* button = new QPushButton(this);
        button->setFixedSize(36, 36);
        button->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QString::fromLatin1(symbolName), 13))));
        button->setStyleSheet(glassStyle(QStringLiteral("QPushButton"), 18, *this));
        connect(button, &QPushButton::clicked, this, [] { printLine("🔘 Menu Button pressed"); });
        return button;
    };
    layout->addWidget(makeButton("magnifyingglass"));
    layout->addStretch(1);
    layout->addWidget(makeButton("ellipsis"));
    // 248 of content plus the layout's margins of 8 on both sides.
    setFixedWidth(248 + 16);
}
