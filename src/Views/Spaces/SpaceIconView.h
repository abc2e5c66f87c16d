#pragma once

#include "Models/ClipSpace.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include "Views/Components/EmojiPicker/EmojiPickerPopover.h"

// The icon at the left of a space tab: the space's symbol (History's clock)
// or its emoji ("🔵" when it has none). It owns the tab's emoji picker: the
// picker is open while the tab's flag is set; picking closes it first and
// then stores the emoji as the space's icon. Clicks pass through to the tab.
class SpaceIconView : public QWidget {
    Q_OBJECT
public:
    explicit SpaceIconView(QWidget* parent = nullptr);
    ~SpaceIconView() override;

    void setSpace(const ClipSpace& space);
    // The emoji drawn for an emoji icon: its first grapheme, "🔵" for none.
    const QString& shownEmoji() const { return shownEmoji_; }
    // Off for the floating copy of a reorder drag, which is drawn through an
    // opacity layer where the difference blend has nothing behind it.
    void setAdaptiveForeground(bool adaptive);
    // Opens or closes the picker.
    void setShowEmojiPicker(bool show);
    bool isShowingEmojiPicker() const { return popover_ != nullptr; }
    EmojiPickerPopover* popover() const { return popover_; }
    // Stores the emoji as the space's icon (the store reports the change).
    void updateIcon(const QString& emoji);

    // The picker closed by itself (a pick, a click outside, Escape).
    std::function<void(bool)> onShowEmojiPickerChanged;

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipSpace space_;
    QString shownEmoji_ = QStringLiteral("🔵");
    bool adaptiveForeground_ = true;
    QPointer<EmojiPickerPopover> popover_;
};
