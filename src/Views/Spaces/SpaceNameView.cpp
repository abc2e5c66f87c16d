/*
 * Shows a space's name as painted text and swaps in a line edit with a confirm button for a
 * rename. Return, the button, an outside press and lost focus all lead to saveName, Escape leads
 * to cancelEditing, and didFinishEditing_ lets only the first of them take effect. Finishing
 * reports std::nullopt to the host but leaves isEditing_ set: the field stays visible until
 * setEditing(false) is called. The typed name goes to storeName, not into space_, which only
 * setSpace changes.
 */
#include "Views/Spaces/SpaceNameView.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Spaces/SpaceNameOutsideClickMonitor.h"
#include "Views/Spaces/SpaceTabAdaptivePrimaryForeground.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int spacing = 2;
}

SpaceNameView::SpaceNameView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SpaceNameView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    storeName = [](const QUuid& id, const QString& name) {
        if (ClipSpaceStorageService* store = SpaceStoreAccess::spaces()) {
            store->updateSpace(id, name, std::nullopt, std::nullopt);
        }
    };

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("SpaceNameField"));
    field_->setFrame(false);
    field_->setFont(nameFont());
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    field_->setPlaceholderText(L10n::shared().text(QStringLiteral("general.name")));
    // The filter sees Return, Escape, composition and focus events before the field does.
    field_->installEventFilter(this);
    field_->hide();
    // updateGeometry asks the parent's layout for a new width, which may stay the same, for
    // example at the maximum. The children are therefore also placed here, without waiting for a
    // resize.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        updateGeometry();
        layoutChildren();
    });
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        field_->setPlaceholderText(L10n::shared().text(QStringLiteral("general.name")));
        updateGeometry();
        update();
    });

    confirmButton_ = new QToolButton(this);
    confirmButton_->setObjectName(QStringLiteral("SpaceNameConfirmButton"));
    confirmButton_->setFixedSize(confirmButtonSize, confirmButtonSize);
    // Pressing the button must not take the focus from the field, or the focus-out path would
    // start as well.
    confirmButton_->setFocusPolicy(Qt::NoFocus);
    confirmButton_->setCursor(Qt::PointingHandCursor);
    const QColor accent = palette().color(QPalette::Highlight);
    confirmButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; background: %1; }")
                                      .arg(accent.name()));
    confirmButton_->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("checkmark"), 10, Qt::white))));
    confirmButton_->setIconSize(QSize(10, 10));
    confirmButton_->hide();
    connect(confirmButton_, &QToolButton::clicked, this, [this] { saveName(); });

    // A press on the confirm button also lies outside the field, so it can reach saveName twice;
    // the second call does nothing.
    outsideClickMonitor_ = new SpaceNameOutsideClickMonitor(field_, [this] { saveName(); }, this);
    outsideClickMonitor_->setEnabled(false);
}

// Measuring and painting both use this font, so the width asked for matches the text drawn.
QFont SpaceNameView::nameFont() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

QString SpaceNameView::displayedName() const {
    // History's name follows the interface language.
    if (space_.id == historyClipSpaceID()) {
        return L10n::shared().text(QStringLiteral("general.history_space_name"));
    }
    return space_.name;
}

// A change that arrives during a rename leaves the typed text alone; saveName compares it with the
// name held when it runs.
void SpaceNameView::setSpace(const ClipSpace& space) {
    if (space == space_) {
        return;
    }
    space_ = space;
    updateGeometry();
    update();
}

void SpaceNameView::setAdaptiveForeground(bool adaptive) {
    if (adaptive != adaptiveForeground_) {
        adaptiveForeground_ = adaptive;
        update();
    }
}

void SpaceNameView::setNameWidthLimit(int limit) {
    if (limit != nameWidthLimit_) {
        nameWidthLimit_ = limit;
        updateGeometry();
        update();
    }
}

// An empty field is measured by its placeholder, so the hint stays readable. A text 40 pixels wide
// gives 46, unless maximumFieldWidth is smaller.
int SpaceNameView::fieldWidth() const {
    const QFontMetrics metrics(field_->font());
    const QString text = field_->text().isEmpty() ? field_->placeholderText() : field_->text();
    return std::min(maximumFieldWidth, metrics.horizontalAdvance(text) + 6);
}

int SpaceNameView::naturalWidth() const {
    if (isEditing_) {
        return fieldWidth() + spacing + confirmButtonSize;
    }
    return QFontMetrics(nameFont()).horizontalAdvance(displayedName()) + 1;
}

QSize SpaceNameView::sizeHint() const {
    int width = naturalWidth();
    // A negative limit means none, and a rename ignores the limit. A name 80 pixels wide asks for
    // 81; with a limit of 50 it asks for 50 and paintEvent elides it.
    if (!isEditing_ && nameWidthLimit_ >= 0) {
        width = std::min(width, nameWidthLimit_);
    }
    return {width, 20};
}

void SpaceNameView::layoutChildren() {
    // In a narrow view the field gives way and the button keeps its full size; the inner max stops
    // the width from going below zero.
    const int w = std::min(fieldWidth(), std::max(0, width() - spacing - confirmButtonSize));
    const int fieldHeight = std::min(height(), field_->sizeHint().height());
    field_->setGeometry(0, (height() - fieldHeight) / 2, w, fieldHeight);
    confirmButton_->move(w + spacing, (height() - confirmButtonSize) / 2);
}

void SpaceNameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void SpaceNameView::paintEvent(QPaintEvent*) {
    if (isEditing_) {
        return;
    }
    QPainter painter(this);
    painter.setFont(nameFont());
    if (adaptiveForeground_) {
        SpaceTabAdaptivePrimaryForeground::apply(painter);
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
    }
    const QString text = painter.fontMetrics().elidedText(displayedName(), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void SpaceNameView::setEditing(bool editing) {
    if (editing == isEditing_) {
        return;
    }
    // Set before anything else: the focus-out caused by hiding the field then starts no save, and
    // a host that calls setEditing again from the callback returns at once.
    isEditing_ = editing;
    // Clicks pass through to the tab while the name is only shown; the field and button need them
    // during a rename.
    setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    field_->setVisible(editing);
    confirmButton_->setVisible(editing);
    outsideClickMonitor_->setEnabled(editing);
    updateGeometry();
    update();
    if (editing) {
        startEditing();
    } else {
        saveName();  // a rename the host ends still stores the typed name
    }
}

void SpaceNameView::setEmojiPickerPresented(bool presented) {
    // Only the change from open to closed gives the focus back to the field, and only while the
    // rename is still running.
    const bool closed = isEmojiPickerPresented_ && !presented;
    isEmojiPickerPresented_ = presented;
    outsideClickMonitor_->setEmojiPickerPresented(presented);
    if (closed && isEditing_ && !didFinishEditing_) {
        field_->setFocus(Qt::OtherFocusReason);
    }
}

void SpaceNameView::startEditing() {
    didFinishEditing_ = false;
    shouldSkipNextSubmitAfterMarkedTextReturn_ = false;
    isComposing_ = false;
    // Each rename starts from the stored name, whatever was left in the field by the last one.
    field_->setText(space_.name);
    layoutChildren();
    QPointer<SpaceNameView> self(this);
    // Focus is taken one turn later, once the event that started the rename is done. The rename
    // may have ended by then, so the state is checked again.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isEditing_ && !self->didFinishEditing_) {
            self->field_->activateWindow();
            self->field_->setFocus(Qt::OtherFocusReason);
            self->field_->selectAll();
        }
    });
}

void SpaceNameView::saveName() {
    if (didFinishEditing_) {
        return;
    }
    // Set before the calls below, because clearing the focus or telling the host can lead back
    // here, for example through setEditing(false).
    didFinishEditing_ = true;
    // The id, the name and the comparison are taken before the host is told, as its callback may
    // change space_ or the field.
    const QUuid id = space_.id;
    const QString name = field_->text();  // stored as typed
    // An empty field or an unchanged name ends the rename without storing: "Work" left as "Work"
    // writes nothing.
    const bool changed = !name.isEmpty() && name != space_.name;
    field_->clearFocus();
    if (onEditingIdChanged_) {
        onEditingIdChanged_(std::nullopt);
    }
    if (changed && storeName) {
        storeName(id, name);
    }
}

void SpaceNameView::saveNameAfterReturnKey() {
    // The flag swallows one submit and is then used up, so the next Return saves.
    if (shouldSkipNextSubmitAfterMarkedTextReturn_) {
        shouldSkipNextSubmitAfterMarkedTextReturn_ = false;
        return;
    }
    if (isComposing_) {
        return;
    }
    saveName();
}

void SpaceNameView::skipNextSubmitForThisTurn() {
    shouldSkipNextSubmitAfterMarkedTextReturn_ = true;
    QPointer<SpaceNameView> self(this);
    // Without this reset, a composition confirmed by other means than Return would make the user's
    // next real Return do nothing.
    QTimer::singleShot(0, this, [self] {
        if (self) self->shouldSkipNextSubmitAfterMarkedTextReturn_ = false;
    });
}

void SpaceNameView::cancelEditing() {
    if (didFinishEditing_) {
        return;
    }
    // Marking the rename finished first is what discards the text: the saveName call in
    // setEditing(false) then returns without storing.
    didFinishEditing_ = true;
    field_->clearFocus();
    field_->setText(space_.name);
    if (onEditingIdChanged_) {
        onEditingIdChanged_(std::nullopt);
    }
}

bool SpaceNameView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::InputMethod: {
        const bool wasComposing = isComposing_;
        // Text still being composed is the preedit string. While it is non-empty the composition
        // runs; an event with an empty one after that ends it.
        isComposing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        if (wasComposing && !isComposing_) {
            // The composition was confirmed. An input method that confirms on
            // Return may hand that Return on after its text: it is no submit.
            skipNextSubmitForThisTurn();
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancelEditing();
            // Returning true keeps the key from the line edit and from the widgets above it.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (isComposing_) {
                // This Return confirms an input method's composition: nothing
                // is saved, and a submit that follows in the same turn neither.
                skipNextSubmitForThisTurn();
                return true;
            }
            saveNameAfterReturnKey();
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        if (!isEditing_) {
            break;
        }
        // Remembered now, because the picker may have closed again by the time the timer runs;
        // focus lost to the picker must not end the rename.
        const bool pickerWasPresented = isEmojiPickerPresented_;
        QPointer<SpaceNameView> self(this);
        QTimer::singleShot(0, this, [self, pickerWasPresented] {
            // The focus may have come back within the turn, in which case the rename goes on.
            if (self && self->isEditing_ && !self->field_->hasFocus() && !pickerWasPresented) {
                self->saveName();
            }
        });
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
