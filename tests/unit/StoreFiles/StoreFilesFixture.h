/*
 * Each test gets its own clip store with a fake link enrichment plugged in, and a temporary folder
 * whose files the helpers hand to the store as bytes, as one path or as file URLs. Clips are added
 * through the store and then polled with waitForSizes. Teardown first opens the fake and then
 * waits for the background jobs.
 */
#pragma once

#include "FakeLinkMediaEnrichment.h"
#include "Storage/Files/ImageFileStorage.h"
#include "TestImages.h"
#include "unit/Store/StoreTestSupport.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace storefilestest {

// A clip store over an in-memory database with a fake enrichment and a
// folder for the files the tests capture.
class StoreFilesTest : public ::testing::Test {
protected:
    StoreFilesTest() { store.clips->setLinkMediaEnrichment(enrichment); }
    // Members are destroyed only after this body, so the store and the folder still exist while
    // the jobs finish.
    ~StoreFilesTest() override {
        enrichment->openAll();
        EXPECT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(30)));
    }

    // The canonical path has links in the temporary folder's own path resolved.
    QString filePath(const QString& name) const { return QDir(dir.path()).canonicalPath() + "/" + name; }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    std::optional<QUuid> addImageData(const QByteArray& bytes) {
        return store.clips->addImage(store.source, ImageInput::fromData(bytes)).result();
    }
    std::optional<QUuid> addImageFile(const QString& path) {
        return store.clips->addImage(store.source, ImageInput::fromFilePath(path)).result();
    }
    std::optional<QUuid> addFiles(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        return store.clips->addFiles(store.source, urls).result();
    }

    // Waits (running the event loop) until the clip's files are all measured.
    bool waitForSizes(const QUuid& id, qint64 revision = 1) {
        // A record that is not there yet counts as not ready, and after 20 seconds the result is
        // false.
        return pelutest::waitUntil(
            [&] {
                const auto record = store.queries.record(id);
                return record && record->renderRevisionValue() >= revision;
            },
            std::chrono::seconds(20));
    }

    QStringList managedImages() const {
        return QDir(ImageFileStorage::shared().storageDirectory()).entryList(QDir::Files);
    }

    StoreFixture store;
    std::shared_ptr<FakeLinkMediaEnrichment> enrichment = std::make_shared<FakeLinkMediaEnrichment>();
    QTemporaryDir dir;
};

}  // namespace storefilestest
