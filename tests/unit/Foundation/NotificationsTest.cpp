/*
 * Checks typed messages that are sent as generic notifications with a name and user information,
 * and turned back into their type for observers. Some tests use the free functions observe and
 * post, others a NotificationCenter of their own. A registration lasts until its token is removed
 * or destroyed. Delivery happens within the post call, unless the observer's context object lives
 * on another thread; then the handler runs there, later.
 */
#include "Utils/Notifications/Notifications.h"
#include "support/TestEnvironment.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace Notifications;

// The names are spelled out, so renaming a type fails here instead of quietly changing the name it
// is posted under.
TEST(Notifications, NamesEqualTheTypeNames) {
    EXPECT_EQ(MainWindowHidden::name(), QStringLiteral("MainWindowHidden"));
    EXPECT_EQ(MainWindowClicked::name(), QStringLiteral("MainWindowClicked"));
    EXPECT_EQ(SearchBoxLostFocus::name(), QStringLiteral("SearchBoxLostFocus"));
    EXPECT_EQ(SearchBoxRequestFocus::name(), QStringLiteral("SearchBoxRequestFocus"));
    EXPECT_EQ(ClipRecordListScrollToTop::name(), QStringLiteral("ClipRecordListScrollToTop"));
    EXPECT_EQ(SelectNextSpace::name(), QStringLiteral("SelectNextSpace"));
    EXPECT_EQ(SelectPreviousSpace::name(), QStringLiteral("SelectPreviousSpace"));
    EXPECT_EQ(VideoThumbnailUpdated::name(), QStringLiteral("VideoThumbnailUpdated"));
}

TEST(Notifications, PayloadlessMessagesIgnoreUserInformation) {
    const Notification built = SelectNextSpace::makeNotification(SelectNextSpace{}, nullptr);
    EXPECT_EQ(built.name, QStringLiteral("SelectNextSpace"));
    EXPECT_TRUE(built.userInfo.isEmpty());
    const Notification noisy{SelectNextSpace::name(), nullptr, {{QStringLiteral("x"), 1}}};
    // Entries that the message has no use for do not prevent the conversion.
    EXPECT_TRUE(SelectNextSpace::makeMessage(noisy).has_value());
}

TEST(Notifications, VideoThumbnailUpdatedRoundTripsItsFields) {
    const QUuid record = QUuid::createUuid();
    const QUuid file = QUuid::createUuid();
    const VideoThumbnailUpdated full{record, file, QByteArray("jpeg"), QStringLiteral("mp4\t1\t2\t3\t4\t1")};
    const Notification notification = VideoThumbnailUpdated::makeNotification(full, nullptr);
    EXPECT_EQ(notification.name, QStringLiteral("VideoThumbnailUpdated"));
    EXPECT_EQ(VideoThumbnailUpdated::makeMessage(notification), full);

    const VideoThumbnailUpdated bare{record, file, std::nullopt, std::nullopt};
    const Notification bareNotification = VideoThumbnailUpdated::makeNotification(bare, nullptr);
    // Absent optional fields are left out of the user information, not stored as empty values. The
    // expected keys are in sorted order.
    EXPECT_EQ(bareNotification.userInfo.keys(), (QStringList{"fileID", "recordID"}));
    EXPECT_EQ(VideoThumbnailUpdated::makeMessage(bareNotification), bare);
}

// Both ids are required and must be held as QUuid; the same id written as text is refused. The two
// optional fields are treated more leniently.
TEST(Notifications, VideoThumbnailUpdatedRejectsMissingOrMistypedIds) {
    const QUuid id = QUuid::createUuid();
    auto make = [](QVariantMap info) {
        return VideoThumbnailUpdated::makeMessage(Notification{VideoThumbnailUpdated::name(), nullptr, info});
    };
    EXPECT_FALSE(make({}));
    EXPECT_FALSE(make({{"recordID", QVariant::fromValue(id)}}));
    EXPECT_FALSE(make({{"recordID", QVariant::fromValue(id)}, {"fileID", id.toString()}}));
    EXPECT_FALSE(make({{"recordID", 5}, {"fileID", QVariant::fromValue(id)}}));
    // Mistyped optional fields read as absent.
    const auto message = make({{"recordID", QVariant::fromValue(id)},
                               {"fileID", QVariant::fromValue(id)},
                               {"thumbnail", QStringLiteral("not bytes")},
                               {"videoMetadata", QByteArray("not text")}});
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->thumbnail);
    EXPECT_FALSE(message->videoMetadata);
}

TEST(Notifications, TypedObserverReceivesUntilItsTokenGoes) {
    QObject context;
    int nextCount = 0;
    int previousCount = 0;
    auto token = observe<SelectNextSpace>(&context, [&](const SelectNextSpace&) { ++nextCount; });
    {
        // Held in an inner scope, so the registration ends by the token's destruction; the post
        // after the scope shows that it has.
        auto other = observe<SelectPreviousSpace>(&context, [&](const SelectPreviousSpace&) { ++previousCount; });
        post(SelectNextSpace{});
        post(SelectPreviousSpace{});
        EXPECT_EQ(nextCount, 1);  // delivered synchronously on the posting thread
        EXPECT_EQ(previousCount, 1);
    }
    post(SelectPreviousSpace{});
    EXPECT_EQ(previousCount, 1);

    token.remove();
    token.remove();  // harmless
    post(SelectNextSpace{});
    EXPECT_EQ(nextCount, 1);
}

TEST(Notifications, InvalidNotificationsAreDroppedSilently) {
    NotificationCenter center;
    QObject context;
    int received = 0;
    auto token = center.addObserver<VideoThumbnailUpdated>(nullptr, &context,
                                                           [&](const VideoThumbnailUpdated&) { ++received; });
    center.post(Notification{VideoThumbnailUpdated::name(), nullptr, {{"recordID", QStringLiteral("x")}}});
    EXPECT_EQ(received, 0);
    // A valid message afterwards proves that the observer was registered all along and that the
    // first one was dropped for its content.
    center.post(VideoThumbnailUpdated{QUuid::createUuid(), QUuid::createUuid(), {}, {}});
    EXPECT_EQ(received, 1);
}

TEST(Notifications, SubjectFilterAndHandlersThatRemoveThemselves) {
    NotificationCenter center;
    QObject sender;
    QObject other;
    int filtered = 0;
    int any = 0;
    // Registered for one sender, so the post from the other object is not counted; a null subject,
    // as below, accepts both.
    auto onlySender = center.addObserver<MainWindowHidden>(&sender, nullptr, [&](const auto&) { ++filtered; });
    // Declared before it is assigned, because the handler refers to it and removes its own
    // registration during delivery. Of the two posts it therefore counts just the first.
    NotificationObserverToken selfRemoving;
    selfRemoving = center.addObserver<MainWindowHidden>(nullptr, nullptr, [&](const auto&) {
        ++any;
        selfRemoving.remove();
    });
    center.post(MainWindowHidden{}, &other);
    center.post(MainWindowHidden{}, &sender);
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(any, 1);
}

TEST(Notifications, ObserversOnAnotherThreadAreCalledThere) {
    NotificationCenter center;
    QThread worker;
    worker.start();
    QObject context;
    // The thread of the context object decides where the handler runs.
    context.moveToThread(&worker);
    std::atomic<int> calls{0};
    std::atomic<bool> onWorker{false};
    auto token = center.addObserver<SearchBoxRequestFocus>(nullptr, &context, [&](const auto&) {
        // Set before the counter goes up, so once the waiting thread sees the call, this result is
        // already there.
        onWorker = QThread::currentThread() == &worker;
        ++calls;
    });
    center.post(SearchBoxRequestFocus{});
    EXPECT_TRUE(pelutest::waitUntil([&] { return calls == 1; }));
    EXPECT_TRUE(onWorker);
    // The registration goes first, then the thread is stopped and waited for: a QThread must not
    // be destroyed while it runs.
    token.remove();
    worker.quit();
    worker.wait();
}

}  // namespace
