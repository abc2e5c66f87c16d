#pragma once

#include "Storage/StoreDatabase.h"

#include <QString>

#include <memory>

// The one store of the process: either the SQLite file <support>/Data/Pelu.store
// or, when that cannot be opened, an in-memory database shared by every
// connection of the process. Services and views open their own connections on it.
//
// Schema (version 1.0.0, recorded in the table PeluMetadata):
//   ClipSpace, ClipRecord (+ ClipRecordExternalData for its image bytes),
//   FileRecord (+ FileRecordExternalData for video covers), UsageEvent.
// Byte fields live in the *ExternalData tables so that list queries never read them.
class ModelContainer {
public:
    static constexpr const char* schemaVersion = "1.0.0";

    // Opens or creates the store file. A file that is not a database, holds
    // another schema version or tables of something else is never written:
    // StoreError is thrown and the file stays as it was.
    static std::shared_ptr<ModelContainer> openFile(const QString& storeFilePath);
    // A fresh in-memory store with its own name (tests make as many as they like).
    static std::shared_ptr<ModelContainer> inMemory();

    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    bool isInMemory() const { return m_inMemory; }
    // The store file's path; empty for the in-memory store.
    QString storeFilePath() const { return m_inMemory ? QString() : m_location; }
    // What sqlite opens: the file path or the memdb URI.
    QString location() const { return m_location; }

    // A new connection with the store's pragmas. ReadOnly connections are what
    // views read through. Throws StoreError.
    std::unique_ptr<StoreDatabase> openConnection(StoreDatabase::Mode mode = StoreDatabase::Mode::ReadWrite) const;

private:
    ModelContainer(QString location, bool inMemory);
    static void createSchema(StoreDatabase& db);

    QString m_location;
    bool m_inMemory;
    std::unique_ptr<StoreDatabase> m_keepAlive;  // keeps memdb alive and the WAL files in place
};

// Opens <appSupportFolder>/Data/Pelu.store (creating the folders), or logs why it
// cannot and returns the in-memory store. Ends the process when not even the
// in-memory store can be made.
std::shared_ptr<ModelContainer> createModelContainer(const QString& appSupportFolder);
// The same in Constants::appSupportURL().
std::shared_ptr<ModelContainer> createModelContainer();
