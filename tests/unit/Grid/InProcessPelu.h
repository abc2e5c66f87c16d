#pragma once

#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "unit/Shell/PeluAppFixture.h"
#include "support/Reads.h"

#include <memory>

// The whole program in this process, over an in-memory store and desktop:
// its clipboard, windows, keys, login item and global shortcuts reach nothing
// outside the test.
struct InProcessPelu : PeluAppFixture {
    InMemoryClipboard clipboard;
    InMemoryWorkspace workspace;
    InMemoryKeyEventPoster keys;

    void SetUp() override {
        Clipboard::setGeneral(&clipboard);
        Workspace::setShared(&workspace);
        KeyEventPoster::setShared(&keys);
        PeluAppFixture::SetUp();
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    }
    void TearDown() override {
        PeluAppFixture::TearDown();
        KeyEventPoster::setShared(nullptr);
        Workspace::setShared(nullptr);
        Clipboard::setGeneral(nullptr);
    }

    Services& services() { return *Services::shared(); }
    // A text copied in an editor, kept, and read back as the list reads it.
    ClipRecord addText(const QString& text) {
        const QUuid id = services()
                             .clipRecordStorageService->addText({QStringLiteral("Editor"), QStringLiteral("org.example.editor")},
                                                               text, false)
                             .result()
                             .value();
        return pelutest::storedRow(*services().modelContext, id);
    }
};
