#pragma once

#include "States/PreferenceTab.h"

#include <QWidget>

// One entry of the preferences sidebar: the tab's coloured tile with its
// white symbol, and its title. Clicking it asks for the tab.
class PreferencesSidebarRow : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesSidebarRow(PreferenceTab tab, QWidget* parent = nullptr);

    PreferenceTab tab() const { return tab_; }
    QString title() const;
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(PreferenceTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PreferenceTab tab_;
    bool selected_ = false;
};
