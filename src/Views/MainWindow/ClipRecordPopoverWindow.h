#pragma once

#include "Models/ClipRecord.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// A popover of a card: a frameless window beside its anchor that never takes
// the keyboard (the panel keeps it, so the arrow keys go on moving the
// selection). A press anywhere outside it closes it, as the user's close.
class ClipRecordPopoverWindow : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    ClipRecordPopoverWindow(QWidget* content, QWidget* anchor);
    ~ClipRecordPopoverWindow() override;

    // Places the window below the anchor (above it when there is no room
    // below), inside the anchor's screen, and shows it.
    void showRelativeToAnchor();
    // Closes without counting as the user's close.
    void closeQuietly();

    QWidget* content() const { return content_; }
    QWidget* anchor() const { return anchor_; }

    // Runs once when the user closed the popover (a press outside it).
    std::function<void()> onUserClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* content_;
    QPointer<QWidget> anchor_;
    bool closing_ = false;
};

// The detail popover's content for a clip. The detail view itself belongs to
// the detail popover; until it is mounted here, a plain preview of the clip stands in.
namespace ClipRecordDetailPopoverContent {
using Factory = std::function<QWidget*(const ClipRecord& record)>;
void setFactory(Factory factory);
QWidget* make(const ClipRecord& record);
}  // namespace ClipRecordDetailPopoverContent
