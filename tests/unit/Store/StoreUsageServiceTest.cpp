#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/UsageEventTable.h"

#include <gtest/gtest.h>

#include <map>

// Events handed over just before the usage store goes are all written: its
// worker finishes them while the service is still whole.
TEST(StoreUsageService, EventsQueuedBeforeTheServiceGoesAreWritten) {
    auto container = ModelContainer::inMemory();
    auto service = UsageStatsStorageService::create(container);
    const QUuid clip = QUuid::createUuid();
    for (int i = 0; i < 50; ++i) {
        service->recordCopy(ClipRecordSource::pelu(), ClipRecordType::text, clip);
        service->recordPaste(UsageAppTarget(), ClipRecordType::link, std::nullopt);
        service->recordWindowOpen();
        service->recordSearch();
    }
    service.reset();
    auto db = container->openConnection(StoreDatabase::Mode::ReadOnly);
    std::map<UsageEventType, int> byType;
    for (const UsageEvent& event : UsageEventTable::fetch(*db)) ++byType[event.type];
    EXPECT_EQ(byType[UsageEventType::copy], 50);
    EXPECT_EQ(byType[UsageEventType::paste], 50);
    EXPECT_EQ(byType[UsageEventType::windowOpen], 50);
    EXPECT_EQ(byType[UsageEventType::search], 50);
}
