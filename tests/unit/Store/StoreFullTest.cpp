#include "Services/App/TrayNotices.h"
#include "StoreTestSupport.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Caps the in-memory store at `bytes` (the limit is shared by every
// connection of that store), as a full disk would.
void limitStoreSize(ModelContainer& container, sqlite3_int64 bytes) {
    auto db = container.openConnection();
    sqlite3_file_control(db->handle(), "main", SQLITE_FCNTL_SIZE_LIMIT, &bytes);
}

}  // namespace

// When the store cannot grow, captures fail and the user is told once that the
// disk is full; earlier clips stay, and capture goes on once there is room.
TEST(StoreFull, CapturesFailWithOneNoticeAndResumeWhenThereIsRoom) {
    StoreFixture store;
    // Nothing left over from earlier tests: no notice on its way, nothing failing.
    QCoreApplication::processEvents();
    TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::store);
    TrayNotices::shared().reportWriteSuccess(TrayNotices::WriteTarget::file);
    QSignalSpy notices(&TrayNotices::shared(), &TrayNotices::notice);
    const QUuid kept = store.addText(QStringLiteral("before the disk filled"));
    limitStoreSize(*store.container, 256 * 1024);

    const QString page = QString(20000, u'x');
    int failures = 0;
    for (int i = 0; i < 40; ++i) {
        const auto result = store.clips->addCapturedText(store.source, page + QString::number(i), std::nullopt,
                                                         std::nullopt).result();
        failures += result ? 0 : 1;
    }
    ASSERT_GT(failures, 1);
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), TrayNotices::writeFailureMessage(TrayNotices::WriteFailure::diskFull, {}));
    EXPECT_EQ(store.record(kept).text, QStringLiteral("before the disk filled"));

    limitStoreSize(*store.container, 64 * 1024 * 1024);
    EXPECT_TRUE(store.clips->addCapturedText(store.source, QStringLiteral("room again"), std::nullopt, std::nullopt)
                    .result());
    limitStoreSize(*store.container, 1);
    EXPECT_FALSE(store.clips->addCapturedText(store.source, page, std::nullopt, std::nullopt).result());
    ASSERT_TRUE(pelutest::waitUntil([&] { return notices.count() == 2; }));
    limitStoreSize(*store.container, 64 * 1024 * 1024);
    EXPECT_TRUE(store.clips->addCapturedText(store.source, QStringLiteral("and again"), std::nullopt, std::nullopt)
                    .result());  // leaves nothing failing for the tests after this one
}
