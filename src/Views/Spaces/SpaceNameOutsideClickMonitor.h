#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Watches every mouse press of the application while a tab's rename field is
// shown and, one turn of the event loop later, ends the rename when the press
// landed outside the field and outside the icon strip left of it (the tab's
// icon) while the tab's emoji picker is closed. Presses are never swallowed:
// a click on another tab or on the list both ends the rename and reaches its target.
class SpaceNameOutsideClickMonitor : public QObject {
    Q_OBJECT
public:
    SpaceNameOutsideClickMonitor(QWidget* view, std::function<void()> onClickOutside, QObject* parent = nullptr);
    ~SpaceNameOutsideClickMonitor() override;

    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    void setEmojiPickerPresented(bool presented) { isEmojiPickerPresented_ = presented; }

    // The 32-point strip left of the view, 10 points taller above and below.
    static QRect iconStrip(const QRect& viewBounds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> view_;
    std::function<void()> onClickOutside_;
    bool isEnabled_ = true;
    bool isEmojiPickerPresented_ = false;
    quint64 lastTimestamp_ = 0;
};
