#pragma once

#include "Models/ClipSpace.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;
class SpaceNameOutsideClickMonitor;

// The title of a space tab; in rename mode a text field (as wide as its
// text, at most 192 points) and a round confirm button. Return, the button,
// a click outside or a focus loss save a changed, non-empty name (stored as
// typed); Escape drops the typed text. Either way the rename ends at most once
// and the host is told through onEditingIdChanged(nothing).
class SpaceNameView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumFieldWidth = 192;
    static constexpr int confirmButtonSize = 16;

    explicit SpaceNameView(QWidget* parent = nullptr);

    void setSpace(const ClipSpace& space);
    // Off for the floating copy of a reorder drag (see SpaceIconView).
    void setAdaptiveForeground(bool adaptive);
    void setEditing(bool editing);
    void setEmojiPickerPresented(bool presented);
    void setOnEditingIdChanged(std::function<void(std::optional<QUuid>)> callback) {
        onEditingIdChanged_ = std::move(callback);
    }
    // Room for the name when the bar is short of it; the name is cut at its end.
    void setNameWidthLimit(int limit);
    int nameWidthLimit() const { return nameWidthLimit_; }

    bool isEditing() const { return isEditing_; }
    QLineEdit* field() const { return field_; }
    QToolButton* confirmButton() const { return confirmButton_; }
    QString displayedName() const;

    void startEditing();
    void saveName();
    // Return in the field: saves, unless the Return belongs to an input
    // method's composition (it confirmed one in this turn of the event loop,
    // or one is still being composed).
    void saveNameAfterReturnKey();
    void cancelEditing();

    // Stores a name: overridable for tests; by default the space store.
    std::function<void(const QUuid&, const QString&)> storeName;

    QSize sizeHint() const override;
    // The width the view asks for without the bar's limit.
    int naturalWidth() const;
    QSize minimumSizeHint() const override { return {0, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ignores the next Return until the event loop has turned once.
    void skipNextSubmitForThisTurn();
    int fieldWidth() const;
    QFont nameFont() const;
    void layoutChildren();

    ClipSpace space_;
    bool isEditing_ = false;
    bool adaptiveForeground_ = true;
    bool isEmojiPickerPresented_ = false;
    bool didFinishEditing_ = false;
    bool shouldSkipNextSubmitAfterMarkedTextReturn_ = false;
    bool isComposing_ = false;
    int nameWidthLimit_ = -1;
    std::function<void(std::optional<QUuid>)> onEditingIdChanged_;
    QLineEdit* field_ = nullptr;
    QToolButton* confirmButton_ = nullptr;
    SpaceNameOutsideClickMonitor* outsideClickMonitor_ = nullptr;
};
