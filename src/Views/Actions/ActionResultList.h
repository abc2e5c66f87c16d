#pragma once

#include "Models/ClipRecordAction.h"

#include <QList>
#include <QWidget>

#include <functional>

// The rows of the actions panel's list, painted: one 36-high row per action at a
// pitch of 38, starting 8 from the top, the selected row on a rounded highlight.
// Lives inside a scroll area; its height is that of all rows.
class ActionResultList : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    static constexpr int rowPitch = 38;
    static constexpr int inset = 8;

    explicit ActionResultList(QWidget *parent = nullptr);

    void setActions(const QList<ClipRecordAction> &actions, int selectedIndex);
    int rowAt(int y) const;
    static int contentHeight(qsizetype rowCount);

    std::function<void(int)> onRowClicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<ClipRecordAction> actions;
    int selectedIndex = 0;
};
