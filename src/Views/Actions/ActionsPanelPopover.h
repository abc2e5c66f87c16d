#pragma once

#include <QWidget>

class ActionsPanelView;

// The transient window that holds an actions panel beside its card: a popup that
// closes on a click outside it and on Escape (through its owner). The main panel's
// click-outside handling treats it as one of its popovers.
class ActionsPanelPopover : public QWidget {
    Q_OBJECT

public:
    // Takes the panel as its only child.
    explicit ActionsPanelPopover(ActionsPanelView *panel);

    ActionsPanelView *panel() const { return content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ActionsPanelView *content;
};
