/*
 * Sets up a spaces bar on an in-memory store. Construction points SpaceStoreAccess at that store,
 * and makeBar then builds the bar from the same appState and queries. Changes to the store reach
 * the bar through queued notifications, so a test calls settle or waitFor before it looks at the
 * bar. displayedIds reads what the bar shows, while storedIds and storedOrders query the store, so
 * the two can be compared.
 */
#pragma once

#include "support/MemoryStore.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "Views/Spaces/SpaceTabBar.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

namespace spacestest {

// An in-memory store, the shared state and a spaces bar over them, on screen.
struct BarFixture : pelutest::MemoryStore {
    std::unique_ptr<SpaceTabBar> bar;

    BarFixture() { SpaceStoreAccess::setForTesting(&spaces, clips.get()); }
    ~BarFixture() {
        // The bar goes first, while SpaceStoreAccess still points at the store. Left to the
        // member's own destruction, it would outlive the reset on the next line.
        bar.reset();
        SpaceStoreAccess::setForTesting(nullptr, nullptr);
    }

    void makeBar() {
        bar = std::make_unique<SpaceTabBar>(&appState, queries);
        bar->resize(900, SpaceTabBar::barHeight);
        bar->show();
        settle();
    }
    // Lets queued store notifications arrive.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    QUuid createSpace(const QString& name) {
        const QUuid id = spaces.createSpace(name, QStringLiteral("⭐"), IconType::emoji).result().value();
        QThread::msleep(2);
        return id;
    }
    QUuid addText(const QString& text, bool hidden = false) {
        return clips->addText(source, text, hidden).result().value();
    }
    QList<QUuid> displayedIds() const {
        QList<QUuid> ids;
        for (const ClipSpace& s : bar->displayedSpaces()) ids.append(s.id);
        return ids;
    }
    QList<double> storedOrders() {
        QList<double> orders;
        for (const ClipSpace& s : queries->spaces()) orders.append(s.sortOrder);
        return orders;
    }
    QList<QUuid> storedIds() {
        QList<QUuid> ids;
        for (const ClipSpace& s : queries->spaces()) ids.append(s.id);
        return ids;
    }
    // Two spaces, in this order, and then the bar over them.
    std::pair<QUuid, QUuid> makeBarWithTwoSpaces(const QString& first, const QString& second) {
        const QUuid a = createSpace(first);
        const QUuid b = createSpace(second);
        makeBar();
        return {a, b};
    }
    bool waitFor(const std::function<bool()>& condition) {
        // Runs the event loop until the condition holds, for at most 5 seconds. A timeout returns
        // false, so callers assert on the result.
        return QTest::qWaitFor([&] { return condition(); }, 5000);
    }
};

}  // namespace spacestest
