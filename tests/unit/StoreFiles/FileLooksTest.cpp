// Looks at a clip's files that may wait on a mount that does not answer:
// whoever asked waits at most its bound, a mount that held one look is not
// waited on again while that look is held, and one that lets go is looked at
// again. A look held here waits on a gate the test opens, as a held mount
// waits until it is answered.
#include "Utils/FileLooks.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Bounds that an answering look always meets, on any machine.
constexpr auto kLookAnswered = 120s;
// Bounds that a held look always passes, since it never answers.
constexpr auto kLookHeld = 50ms;

// Holds every look that passes it until it is opened.
class HeldLookGate {
public:
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Runs the main thread's events until `done`, as the panel's loop would.
template <typename Done>
bool processEventsUntilLooked(Done done) {
    const auto end = std::chrono::steady_clock::now() + kLookAnswered;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool noLookWaiting() {
    return processEventsUntilLooked([] { return FileLooks::waiting().isEmpty(); });
}

TEST(FileLooks, AHeldLookCostsOneBoundAndHoldsOnlyItsOwnMountUntilItEnds) {
    ASSERT_TRUE(noLookWaiting());
    EXPECT_EQ(FileLooks::within<int>(QStringLiteral("answering"), {QStringLiteral("/tmp/a")}, kLookAnswered,
                                     [] { return 7; }),
              std::optional<int>(7));

    auto gate = std::make_shared<HeldLookGate>();
    EXPECT_EQ(FileLooks::within<int>(QStringLiteral("held folder"), {QStringLiteral("/tmp/held")}, kLookHeld,
                                     [gate] {
                                         gate->pass();
                                         return 1;
                                     }),
              std::nullopt);
    EXPECT_EQ(FileLooks::waiting(), QStringList{QStringLiteral("held folder")});

    // The same mount: answered none at once, the look never run.
    std::atomic<bool> ran{false};
    EXPECT_EQ(FileLooks::within<int>(QStringLiteral("same mount"), {QStringLiteral("/tmp/other")}, kLookAnswered,
                                     [&] {
                                         ran = true;
                                         return 2;
                                     }),
              std::nullopt);
    EXPECT_FALSE(ran);
    // Another mount is looked at as ever.
    EXPECT_EQ(FileLooks::within<int>(QStringLiteral("another mount"), {QStringLiteral("/proc/self/status")},
                                     kLookAnswered, [] { return 3; }),
              std::optional<int>(3));

    // Once the held look ends, its mount is looked at again.
    gate->open();
    ASSERT_TRUE(noLookWaiting());
    EXPECT_EQ(FileLooks::within<int>(QStringLiteral("again"), {QStringLiteral("/tmp/other")}, kLookAnswered,
                                     [] { return 4; }),
              std::optional<int>(4));
}

TEST(FileLooks, ALookLaterAnswersOnTheMainThreadOnceAndNeverToAContextThatWent) {
    ASSERT_TRUE(noLookWaiting());
    QObject context;
    std::optional<std::optional<int>> answered;
    int calls = 0;
    FileLooks::later<int>(&context, QStringLiteral("answering"), {QStringLiteral("/tmp/a")}, kLookAnswered,
                          [] { return 5; }, [&](std::optional<int> answer) {
                              EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                              answered = answer;
                              ++calls;
                          });
    ASSERT_TRUE(processEventsUntilLooked([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, std::optional<int>(5));

    // A held look answers none once its bound passed, and not again when it ends.
    auto gate = std::make_shared<HeldLookGate>();
    answered.reset();
    FileLooks::later<int>(&context, QStringLiteral("held"), {QStringLiteral("/tmp/held")}, kLookHeld,
                          [gate] {
                              gate->pass();
                              return 6;
                          },
                          [&](std::optional<int> answer) {
                              answered = answer;
                              ++calls;
                          });
    ASSERT_TRUE(processEventsUntilLooked([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, std::nullopt);
    gate->open();
    ASSERT_TRUE(noLookWaiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);

    // A context that went hears nothing, neither the answer nor the bound.
    bool heard = false;
    gate = std::make_shared<HeldLookGate>();
    {
        QObject gone;
        FileLooks::later<int>(&gone, QStringLiteral("context gone"), {QStringLiteral("/tmp/c")}, kLookHeld,
                              [gate] {
                                  gate->pass();
                                  return 8;
                              },
                              [&](std::optional<int>) { heard = true; });
    }
    gate->open();
    ASSERT_TRUE(noLookWaiting());
    bool bounded = false;
    QTimer::singleShot(kLookHeld * 2, [&] { bounded = true; });
    ASSERT_TRUE(processEventsUntilLooked([&] { return bounded; }));
    EXPECT_FALSE(heard);
}

}  // namespace
