#pragma once

#include "Views/Detail/ClipRecordDetailAction.h"

#include <QWidget>

// The footer's action as a small capsule button.
class ClipRecordDetailActionButton : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailActionButton(const ClipRecordDetailAction& action, QWidget* parent = nullptr);

    const QString& title() const { return action_.title; }
    // Where the action reports that it did not work.
    void setFeedback(ClipRecordDetailAction::Feedback feedback) { feedback_ = std::move(feedback); }
    // `userTime`: the X server time of the click (0 when unknown).
    void click(quint32 userTime = 0);

Q_SIGNALS:
    // A press, just before the action runs.
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    ClipRecordDetailAction action_;
    ClipRecordDetailAction::Feedback feedback_;
    bool hovered_ = false;
};
