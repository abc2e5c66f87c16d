#include "Views/MainWindow/HorizontalToolbar.h"
#include "Views/MainWindow/BarCapsule.h"

#include "States/AppState.h"
#include "Utils/L10n.h"
#include "Utils/Notifications.h"
#include "Views/MainWindow/MainWindowMenuButton.h"
#include "Views/MainWindow/SearchBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
HorizontalToolbar::SpaceTabBarFactory& spaceTabBarFactory() {
    static HorizontalToolbar::SpaceTabBarFactory factory;
    return factory;
}
}  // namespace

BarMaskFollower::BarMaskFollower(QWidget* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

void BarMaskFollower::track(QWidget* child) { child->installEventFilter(this); }

void BarMaskFollower::update() {
    QRegion region;
    for (QObject* child : bar_->children()) {
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible()) {
            region += static_cast<QWidget*>(child)->geometry();
        }
    }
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
    return false;
}

HistoryTabButton::HistoryTabButton(AppState* appState, QWidget* parent) : QPushButton(parent), appState_(appState) {
    setObjectName(QStringLiteral("HistoryTabButton"));
    setFixedHeight(36);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont buttonFont = font();
    buttonFont.setPixelSize(13);
    buttonFont.setWeight(QFont::DemiBold);
    setFont(buttonFont);
    // The history's name follows the interface language.
    auto applyTitle = [this] {
        setText(L10n::shared().text(QStringLiteral("general.history_space_name")));
        setMinimumWidth(fontMetrics().horizontalAdvance(text()) + 32);
        update();
    };
    applyTitle();
    connect(&L10n::shared(), &L10n::languageChanged, this, applyTitle);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!appState_) {
            return;
        }
        if (appState_->selectedClipSpace().id == historyClipSpaceID()) {
            Notifications::post(Notifications::ClipRecordListScrollToTop{});
        } else {
            appState_->setSelectedClipSpace(historyClipSpace());
        }
        appState_->exitSearchMode();
    });
}

void HistoryTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = BarCapsule::path(*this);
    const bool dark = BarCapsule::isDark(*this);
    painter.fillPath(capsule, BarCapsule::background(dark, BarCapsule::overlay(dark)));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void HorizontalToolbar::setSpaceTabBarFactory(SpaceTabBarFactory factory) { spaceTabBarFactory() = std::move(factory); }

HorizontalToolbar::HorizontalToolbar(AppState* appState, std::shared_ptr<ClipRecordQueries> modelContext,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("HorizontalToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    if (spaceTabBarFactory()) {
        spaceTabBar_ = spaceTabBarFactory()(appState, modelContext);
    }
    if (!spaceTabBar_) {
        spaceTabBar_ = new HistoryTabButton(appState);
    }
    spaceTabBar_->setParent(this);
    layout->addWidget(spaceTabBar_, 0, Qt::AlignVCenter);
    auto* trailing = new QHBoxLayout();
    trailing->addStretch(1);
    searchBox_ = new SearchBox(appState, this);
    trailing->addWidget(searchBox_, 0, Qt::AlignVCenter);
    menuButton_ = new MainWindowMenuButton(appState, this);
    trailing->addWidget(menuButton_, 0, Qt::AlignVCenter);
    layout->addLayout(trailing, 1);
    auto* mask = new BarMaskFollower(this);
    for (QWidget* child : {spaceTabBar_, static_cast<QWidget*>(searchBox_), static_cast<QWidget*>(menuButton_)}) {
        mask->track(child);
    }
}
