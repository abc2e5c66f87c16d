/*
 * Lays out the controls of a bar and cuts the bar's widget mask to them. The follower filters the
 * events of the bar and of each tracked child, and rebuilds the mask from the children's current
 * geometry on every move, resize, show or hide. A child that is not tracked still counts in the
 * mask, but its own changes do not refresh it.
 */
#include "Views/MainWindow/HorizontalToolbar.h"

#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/MainWindow/SearchBox.h"
#include "Views/Spaces/SpaceTabBar.h"

#include <QEvent>
#include <QHBoxLayout>

BarMaskFollower::BarMaskFollower(QWidget* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

void BarMaskFollower::track(QWidget* child) { child->installEventFilter(this); }

void BarMaskFollower::update() {
    QRegion region;
    for (QObject* child : bar_->children()) {
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible()) {
            region += static_cast<QWidget*>(child)->geometry();
        }
    }
    // Qt takes an empty mask as no mask, which would make the whole bar catch clicks, so one pixel
    // stands for "nothing visible".
    bar_->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

bool BarMaskFollower::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        update();
        break;
    default:
        break;
    }
    // The filter only observes: returning true would keep the event from the widget.
    return false;
}

HorizontalToolbar::HorizontalToolbar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("HorizontalToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    spaceTabBar_ = new SpaceTabBar(appState, std::move(modelContext), this);
    layout->addWidget(spaceTabBar_, 0, Qt::AlignVCenter);
    auto* trailing = new QHBoxLayout();
    trailing->addStretch(1);
    searchBox_ = new SearchBox(appState, this);
    trailing->addWidget(searchBox_, 0, Qt::AlignVCenter);
    menuButton_ = new MainWindowMenuButton(appState, this);
    trailing->addWidget(menuButton_, 0, Qt::AlignVCenter);
    // The trailing part takes all spare width, and the stretch inside it pushes the search box and
    // the button to the right end.
    layout->addLayout(trailing, 1);
    auto* mask = new BarMaskFollower(this);
    for (QWidget* child : {static_cast<QWidget*>(spaceTabBar_), static_cast<QWidget*>(searchBox_),
                           static_cast<QWidget*>(menuButton_)}) {
        mask->track(child);
    }
}
