/*
 * Declares a footer button that does its own painting and mouse handling on a bare QWidget. It
 * keeps a copy of the action, so the object handed to the constructor need not outlive it.
 */
#pragma once

#include "Views/Cards/ClipRecordDetailAction.h"

#include <QWidget>

// The footer's action as a small capsule button.
class ClipRecordDetailActionButton : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailActionButton(const ClipRecordDetailAction& action, QWidget* parent = nullptr);

    const QString& title() const { return action_.title; }
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    ClipRecordDetailAction action_;
    bool hovered_ = false;
};
