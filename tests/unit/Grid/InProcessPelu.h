#pragma once

#include "PeluApp.h"
#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Shell/Services.h"

#include <gtest/gtest.h>

#include <memory>

// The whole program in this process, over an in-memory store and desktop:
// its clipboard, windows, keys, login item and global shortcuts reach nothing
// outside the test.
struct InProcessPelu : ::testing::Test {
    InMemoryClipboard clipboard;
    InMemoryWorkspace workspace;
    InMemoryKeyEventPoster keys;
    FakeLoginItem loginItem;
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(new FakeHotkeyBackend()),
                              ShortcutRegistry::memoryStorage()};
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        Clipboard::setGeneral(&clipboard);
        Workspace::setShared(&workspace);
        KeyEventPoster::setShared(&keys);
        LoginItem::setShared(&loginItem);
        ShortcutRegistry::setShared(&registry);
        app = std::make_unique<PeluApp>(QStringList{QStringLiteral("pelu")}, ModelContainer::inMemory());
    }
    void TearDown() override {
        app.reset();
        ShortcutRegistry::setShared(nullptr);
        LoginItem::setShared(nullptr);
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
        return services().modelContext->recordRow(id).value();
    }
};
