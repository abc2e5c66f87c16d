#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class EmojiPickerView;

// The emoji picker's popover window: 318 x 460 points under its anchor (above
// it when the screen has no room below), closed by a click outside it or by
// Escape. It holds the keyboard while open, with the search field focused, so
// no key typed in it reaches the panel behind it. It is a window of its own
// (no parent), so the panel's key shortcuts never see its keys; its class
// name marks it as one of the panel's popovers for the click-outside rule.
class EmojiPickerPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 318;
    static constexpr int pickerHeight = 460;

    EmojiPickerPopover(QWidget* anchor, std::function<void(const QString&)> onPick);
    ~EmojiPickerPopover() override;

    void showRelativeToAnchor();
    EmojiPickerView* pickerView() const { return view_; }
    // Where the popover goes for an anchor rectangle on a screen (global coordinates).
    static QRect placement(const QRect& anchor, const QRect& screen);

    // Runs once when the window closes, however it closed.
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> anchor_;
    EmojiPickerView* view_ = nullptr;
    bool closed_ = false;
};
