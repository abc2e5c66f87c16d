#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"

#include <QFuture>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class ClipRecordDetailSpaceIcon;
class ClipSpaceStorageService;

// The capsule button at the end of the detail header: the clip's space (the
// history when it has none). Its menu files the clip into the history, a space
// or a new space through the space store.
class ClipRecordDetailSpaceMenu : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailSpaceMenu(const ClipRecord& record, const QList<ClipSpace>& spaces, QWidget* parent = nullptr);

    // The clip and the spaces (by sortOrder, then createdAt) as stored now.
    void update(const ClipRecord& record, const QList<ClipSpace>& spaces);

    // The space the clip is in, the history standing for none.
    ClipSpace currentSpace() const;
    QString currentSpaceTitle() const;
    static QString menuTitle(const ClipSpace& space, bool isSelected);

    // Builds the menu afresh (parented to this button).
    QMenu* buildMenu();
    // Where the menu goes in its content view: its right edge on the button's,
    // 8 from both sides of the content view, 3 below the button.
    static QPoint menuPosition(const QRect& buttonRect, int menuWidth, const QRect& contentBounds);
    void showMenu();
    // The menu shown last, until it has closed (it deletes itself then).
    QMenu* openMenu() const;

    // The three filing tasks, shared by every menu that files clips. They go
    // through the space store, which also brings a clip hidden from the
    // history back there when it leaves its space.
    // `store` defaults to the application's space store; the futures finish
    // when the store is done (callers need not wait).
    static QFuture<void> move(const QUuid& recordID, const QUuid& spaceID,
                              std::shared_ptr<ClipSpaceStorageService> store = nullptr);
    static QFuture<void> moveToHistory(const QUuid& recordID, std::shared_ptr<ClipSpaceStorageService> store = nullptr);
    static QFuture<void> createSpaceAndMove(const QUuid& recordID,
                                            std::shared_ptr<ClipSpaceStorageService> store = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    void relayout();

    ClipRecord record_;
    QList<ClipSpace> spaces_;
    ClipRecordDetailSpaceIcon* icon_;
    bool hovered_ = false;
    QPointer<QMenu> menu_;  // deletes itself when closed
};
