#pragma once

class QVBoxLayout;
class QWidget;

// A preferences pane's scrolling body: a frameless scroll area filling the
// pane, and inside it one column with the panes' 20-point margins.
struct PreferencesPaneColumn {
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;

    static PreferencesPaneColumn install(QWidget* pane, int spacing, bool scrollsSideways = true);
};
