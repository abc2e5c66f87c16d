/*
 * Builds a clip store in memory for tests. Both services write through one shared container and
 * the queries read from the same one, so a test sees what the services stored. The adding helpers
 * wait for the service's result and unwrap it, so the id they return belongs to a finished call.
 */
#pragma once

#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "support/Reads.h"

#include <QTemporaryDir>

#include <memory>

// An in-memory store with both services and a read API over it.
struct StoreFixture {
    // Must stay first: members are initialised in the order they are declared, and the three below
    // are built from it.
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    ClipSpaceStorageService spaces{container};
    ClipRecordQueries queries{container};

    ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};

    QUuid addText(const QString& text, bool hidden = false) {
        return clips->addText(source, text, hidden).result().value();
    }
    QUuid createSpace(const QString& name) {
        return spaces.createSpace(name, QStringLiteral("⭐"), IconType::emoji).result().value();
    }
    ClipRecord record(const QUuid& id) { return pelutest::storedRecord(queries, id); }
    QList<QUuid> historyIds() {
        QList<QUuid> ids;
        for (const ClipRecord& r : queries.history()) ids.append(r.id);
        return ids;
    }
    QList<QUuid> spaceIds(const QUuid& space) {
        QList<QUuid> ids;
        for (const ClipRecord& r : queries.spaceRecords(space)) ids.append(r.id);
        return ids;
    }
};
