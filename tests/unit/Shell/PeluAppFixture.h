#pragma once

#include "AppLifecycle.h"
#include "PeluApp.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/MainWindowManager.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The whole application in this process, with a login item and global
// shortcuts that reach nothing outside it, and its log collected. A test
// makes `app`; the fixture ends it as a quit does.
struct PeluAppFixture : ::testing::Test {
    FakeLoginItem loginItem;
    FakeHotkeyBackend* backend = new FakeHotkeyBackend();
    ShortcutRegistry registry{std::unique_ptr<HotkeyBackend>(backend), ShortcutRegistry::memoryStorage()};
    LogCapture log;
    std::unique_ptr<PeluApp> app;

    void SetUp() override {
        LoginItem::setShared(&loginItem);
        ShortcutRegistry::setShared(&registry);
    }
    void TearDown() override {
        if (app) {
            app->appLifecycle()->applicationWillTerminate();
        }
        app.reset();
        ShortcutRegistry::setShared(nullptr);
        LoginItem::setShared(nullptr);
    }
    MainWindowManager& manager() { return *Services::shared()->mainWindowManager; }
};
