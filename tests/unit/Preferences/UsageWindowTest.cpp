// The statistics window's states: loading, error and retry, statistics kept
// while reloading, and a window gone before its answer.
#include "Services/Store/UsageStatsStorageService.h"
#include "Utils/Localization/L10n.h"
#include "Views/Statistics/AppTopChart.h"
#include "Views/Statistics/MetricCard.h"
#include "Views/Statistics/UsageWindow.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPromise>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

using pelutest::waitUntil;

// Hands out futures that the test completes by hand.
struct ManualSource {
    // Oldest request first, so answers go out in the order of the requests. QPromise can be moved
    // but not copied, hence the shared pointers in the list.
    QList<std::shared_ptr<QPromise<UsageStatsSummaryResult>>> pending;
    int requests = 0;

    // The returned function keeps a pointer to this object, so the source must outlive the window
    // that calls it; the tests declare it first. Each call hands out a started future that stays
    // open until answer() runs or the promise is destroyed.
    UsageWindow::SummarySource source() {
        return [this] {
            ++requests;
            auto promise = std::make_shared<QPromise<UsageStatsSummaryResult>>();
            promise->start();
            pending.append(promise);
            return promise->future();
        };
    }
    // Needs at least one pending request, because takeFirst must not be called on an empty list.
    // The result is added before finish(), after which no more results are accepted.
    void answer(UsageStatsSummaryResult result) {
        auto promise = pending.takeFirst();
        promise->addResult(std::move(result));
        promise->finish();
    }
};

UsageStatsSummaryResult empty() { return {UsageStatsStorageService::makeSummary({}), {}}; }

// Uses isHidden because most windows here are never shown, and isVisible would then be false for
// every card. Hiding a parent does not mark its children as hidden, so the direct parent is
// checked too.
QStringList metricValues(QWidget* window) {
    QStringList values;
    for (MetricCard* card : window->findChildren<MetricCard*>()) {
        if (!card->isHidden() && card->parentWidget() && !card->parentWidget()->isHidden()) values.append(card->value());
    }
    return values;
}

struct UsageEnglishScope {
    UsageEnglishScope() { L10n::shared().setLanguage(QStringLiteral("en")); }
    ~UsageEnglishScope() { L10n::shared().setLanguage(QStringLiteral("system")); }
};

TEST(UsageWindowStates, LoadsOnceAtATimeAndShowsAnEmptyStoreAsZeros) {
    UsageEnglishScope english;
    ManualSource source;
    UsageWindow window(source.source());
    EXPECT_EQ(window.state(), UsageWindow::State::empty);
    window.loadSummary();
    window.loadSummary();  // dropped while the first runs
    EXPECT_EQ(source.requests, 1);
    EXPECT_EQ(window.state(), UsageWindow::State::loading);
    source.answer(empty());
    // The answer reaches the window through the event loop, so the state changes some time after
    // answer() returns.
    ASSERT_TRUE(waitUntil([&] { return window.state() == UsageWindow::State::statistics; }));
    const QStringList values = metricValues(&window);
    EXPECT_TRUE(values.contains(QStringLiteral("0 times")));
    EXPECT_TRUE(values.contains(QStringLiteral("0 days")));
    EXPECT_TRUE(values.contains(QStringLiteral("-")));
    bool footer = false;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        footer = footer || label->text() == QStringLiteral("No statistics recorded yet");
    }
    EXPECT_TRUE(footer);
}

TEST(UsageWindowStates, AFailedLoadShowsTheErrorAndTheNextLoadRecovers) {
    UsageEnglishScope english;
    ManualSource source;
    UsageWindow window(source.source());
    window.loadSummary();
    source.answer(empty());
    ASSERT_TRUE(waitUntil([&] { return !window.isLoading(); }));

    window.loadSummary();
    EXPECT_EQ(window.state(), UsageWindow::State::statistics);  // the old statistics stay while reloading
    source.answer(UsageStatsSummaryResult{std::nullopt, QStringLiteral("disk I/O error")});
    // Waits for the end of loading and not for a state, because during a reload the state already
    // reads statistics.
    ASSERT_TRUE(waitUntil([&] { return !window.isLoading(); }));
    EXPECT_EQ(window.state(), UsageWindow::State::error);
    EXPECT_EQ(window.errorMessage().value_or(QString()),
              QStringLiteral("Couldn't load usage statistics: disk I/O error"));
    // The failure changes the state but does not discard the summary from the first load.
    EXPECT_TRUE(window.summary().has_value());

    window.loadSummary();
    source.answer(empty());
    ASSERT_TRUE(waitUntil([&] { return !window.isLoading(); }));
    EXPECT_EQ(window.state(), UsageWindow::State::statistics);
}

TEST(UsageWindowStates, AnAnswerThatNeverComesEndsTheLoadWithAnError) {
    ManualSource source;
    UsageWindow window(source.source());
    window.loadSummary();
    // Drops the last reference. Destroying an unfinished QPromise cancels and finishes its future,
    // so the window sees a finished future that holds no result and must not read one.
    source.pending.takeFirst().reset();  // the promise goes away unanswered
    ASSERT_TRUE(waitUntil([&] { return !window.isLoading(); }));
    EXPECT_EQ(window.state(), UsageWindow::State::error);
    // The count goes from 1 to 2 because the loading flag was cleared; had it stayed set, this
    // call would be dropped.
    window.loadSummary();  // and the next trigger loads again
    EXPECT_EQ(source.requests, 2);
}

// The window lives in storage of the test's own, filled with a pattern once
// it is gone: an answer that reached the dead window would crash on the
// pattern or write into it.
TEST(UsageWindowStates, AWindowGoneBeforeItsAnswerIsLeftAlone) {
    // Runs once with a summary and once with an error, as both kinds of answer must stay away from
    // the dead window.
    for (const bool failed : {false, true}) {
        ManualSource source;
        // Placement new needs storage of the right size and alignment. It also means that the
        // destructor is called by hand and that the bytes stay readable afterwards, which heap
        // memory would not allow.
        alignas(UsageWindow) std::byte storage[sizeof(UsageWindow)];
        auto* window = new (storage) UsageWindow(source.source());
        window->loadSummary();
        ASSERT_EQ(source.pending.size(), 1);
        window->~UsageWindow();
        std::memset(storage, 0x5a, sizeof storage);
        source.answer(failed ? UsageStatsSummaryResult{std::nullopt, QStringLiteral("disk I/O error")} : empty());
        QCoreApplication::sendPostedEvents();  // where an answer for a live window would run
        // One changed byte is enough to fail, so even a small write into the former window shows
        // up.
        const bool untouched = std::all_of(std::begin(storage), std::end(storage), [](std::byte b) {
            return b == std::byte{0x5a};
        });
        EXPECT_TRUE(untouched) << (failed ? "error" : "summary");
    }
}

TEST(UsageWindowStates, ATopTenAtTheMinimumWidthStaysInsideItsCard) {
    ManualSource source;
    UsageWindow window(source.source());
    window.resize(800, 760);
    window.show();
    // Nothing here calls loadSummary, so the request must come from showing the window.
    ASSERT_GE(source.requests, 1);
    UsageStatsSummary summary = UsageStatsStorageService::makeSummary({});
    for (int i = 0; i < 10; ++i) {
        // Counts fall from 10 to 1, so the list is in ranking order and all ten places are filled.
        summary.copySourceAppsTop10.append(UsageAppStat{QStringLiteral("Application %1").arg(i), std::nullopt, 10 - i});
    }
    source.answer(UsageStatsSummaryResult{summary, {}});
    ASSERT_TRUE(waitUntil([&] { return window.state() == UsageWindow::State::statistics; }));
    // The chart has to be visible before it is measured, as its geometry means little until it is
    // laid out.
    ASSERT_TRUE(waitUntil([&] {
        const auto charts = window.findChildren<AppTopChart*>();
        return !charts.isEmpty() && charts.first()->isVisible();
    }));
    for (AppTopChart* chart : window.findChildren<AppTopChart*>()) {
        QWidget* card = chart->parentWidget();
        // A chart's geometry is relative to its parent, the card, so it compares directly with the
        // card's width. The card's own right edge is first mapped into window coordinates.
        EXPECT_LE(chart->geometry().right(), card->width()) << chart->width();
        EXPECT_LE(card->mapTo(&window, QPoint(card->width(), 0)).x(), window.width());
    }
    window.close();
}

}  // namespace
