/*
 * Gives a pane its scrolling body and returns the content widget and column for the caller to
 * fill. The pane must not have a layout yet.
 */
#include "Views/Preferences/PreferencesPaneColumn.h"

#include <QScrollArea>
#include <QVBoxLayout>

PreferencesPaneColumn PreferencesPaneColumn::install(QWidget* pane, int spacing, bool scrollsSideways) {
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width instead of keeping its own size.
    scroll->setWidgetResizable(true);
    if (!scrollsSideways) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(spacing);
    return {content, column};
}
