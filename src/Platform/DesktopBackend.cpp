/*
 * Picks, for each desktop service, between an X11 implementation and an in-memory one. Most
 * factories go by Qt's platform name, the hotkey and mouse-down factories ask the X11 class itself
 * whether it is available, and the colour sampler has a single implementation. Nothing is cached
 * here: each call builds a new object, so a caller that wants one shared instance must keep it. A
 * QGuiApplication must exist first, since until then the platform name is empty and the factories
 * that go by it choose the in-memory versions.
 */
#include "Platform/DesktopBackend.h"

#include "Platform/ClickOutside/GlobalMouseDownMonitor.h"
#include "Platform/ClickOutside/X11GlobalMouseDownMonitor.h"
#include "Platform/Clipboard/InMemoryClipboard.h"
#include "Platform/Clipboard/X11Clipboard.h"
#include "Platform/Hotkeys/FakeHotkeyBackend.h"
#include "Platform/Hotkeys/X11HotkeyBackend.h"
#include "Platform/IconTheme/InMemoryDesktopIconTheme.h"
#include "Platform/IconTheme/X11DesktopIconTheme.h"
#include "Platform/KeyEvents/InMemoryKeyEventPoster.h"
#include "Platform/KeyEvents/X11KeyEventPoster.h"
#include "Platform/ScreenCapture/OverlayScreenColorSampler.h"
#include "Platform/Tray/InMemoryTrayPanel.h"
#include "Platform/Tray/X11TrayPanel.h"
#include "Platform/Windows/InMemoryWindowList.h"
#include "Platform/Windows/X11WindowList.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Platform/Workspace/X11Workspace.h"

#include <QGuiApplication>

bool isRunningOnX11() {
    // A native Wayland session or the offscreen platform reports another name and so gives false.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace DesktopBackend {

Clipboard* makeClipboard() {
    if (isRunningOnX11()) {
        // Held in a unique_ptr until it proves valid, so that a failed X11 clipboard is destroyed
        // before the in-memory one takes its place.
        auto x11 = std::make_unique<X11Clipboard>();
        if (x11->isValid()) {
            return x11.release();
        }
    }
    return new InMemoryClipboard();
}

Workspace* makeWorkspace() {
    if (isRunningOnX11()) {
        return new X11Workspace();
    }
    return new InMemoryWorkspace();
}

WindowList* makeWindowList() {
    if (isRunningOnX11()) {
        return new X11WindowList();
    }
    return new InMemoryWindowList();
}

KeyEventPoster* makeKeyEventPoster() {
    if (isRunningOnX11()) {
        return new X11KeyEventPoster();
    }
    return new InMemoryKeyEventPoster();
}

std::unique_ptr<HotkeyBackend> makeHotkeyBackend() {
    // Availability here means a live X connection, which the backend needs for its grabs, not just
    // the platform name.
    if (X11HotkeyBackend::isAvailable()) {
        return std::make_unique<X11HotkeyBackend>();
    }
    return std::make_unique<FakeHotkeyBackend>();
}

std::unique_ptr<GlobalMouseDownMonitor> makeGlobalMouseDownMonitor() {
    if (X11GlobalMouseDownMonitor::isAvailable()) {
        return std::make_unique<X11GlobalMouseDownMonitor>();
    }
    return std::make_unique<FakeGlobalMouseDownMonitor>();
}

std::shared_ptr<ScreenColorSampler> makeScreenColorSampler() {
    // The overlay is drawn with Qt's own windows, so it serves every platform.
    return std::make_shared<OverlayScreenColorSampler>();
}

std::unique_ptr<TrayPanel> makeTrayPanel() {
    if (isRunningOnX11()) {
        return std::make_unique<X11TrayPanel>();
    }
    return std::make_unique<InMemoryTrayPanel>();
}

DesktopIconTheme* makeDesktopIconTheme(QObject* parent) {
    if (isRunningOnX11()) {
        return new X11DesktopIconTheme(parent);
    }
    return new InMemoryDesktopIconTheme(parent);
}

}  // namespace DesktopBackend
