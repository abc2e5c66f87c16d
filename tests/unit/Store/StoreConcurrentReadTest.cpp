#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/Reads.h"

#include <QFuture>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

// A clip that is in the store is read as it is while the clip service and the
// usage service write at the same time (as a paste makes them): a read waits
// for a writer and never comes back empty.
TEST(StoreReads, AClipIsReadWhileTwoStoreThreadsWrite) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        std::shared_ptr<ModelContainer> container;
    };
    const Case cases[] = {
        {"in memory", ModelContainer::inMemory()},
        {"file", ModelContainer::openFile(folder.filePath(QStringLiteral("Pelu.store")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clips = ClipRecordStorageService::create(c.container);
        auto usage = UsageStatsStorageService::create(c.container);
        ClipRecordQueries queries(c.container);
        const std::optional<QUuid> id =
            clips->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")}, QStringLiteral("read me"), false)
                .result();
        ASSERT_TRUE(id);

        constexpr int pastes = 300;
        QList<QFuture<void>> writes;
        for (int i = 0; i < pastes; ++i) {
            writes << clips->incrementPasteStats(*id) << usage->recordWindowOpen();
        }
        int reads = 0;
        int empty = 0;
        while (std::any_of(writes.begin(), writes.end(), [](const QFuture<void>& w) { return !w.isFinished(); })) {
            ++reads;
            if (!queries.record(*id)) ++empty;
        }
        EXPECT_EQ(empty, 0) << "of " << reads << " reads";
        EXPECT_EQ(pelutest::storedRecord(queries, *id).pasteCount, pastes);
    }
}
