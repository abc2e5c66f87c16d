#pragma once

#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"

#include <memory>

namespace pelutest {

// An in-memory store with the services that write it and the queries that
// read it, the shared state, and an application the clips come from.
struct MemoryStore {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    std::shared_ptr<ClipRecordStorageService> clips = ClipRecordStorageService::create(container);
    ClipSpaceStorageService spaces{container};
    std::shared_ptr<ClipRecordQueries> queries = std::make_shared<ClipRecordQueries>(container);
    AppState appState;
    ClipRecordSource source{QStringLiteral("Editor"), QStringLiteral("org.example.editor")};
};

}  // namespace pelutest
