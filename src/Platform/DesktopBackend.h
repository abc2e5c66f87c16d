#pragma once

#include <memory>

class Clipboard;
class DesktopIconTheme;
class GlobalMouseDownMonitor;
class HotkeyBackend;
class KeyEventPoster;
class QObject;
class ScreenColorSampler;
class TrayPanel;
class WindowList;
class Workspace;

// True when the program runs on an X server (Qt's xcb platform).
bool isRunningOnX11();

// The one place that chooses how the program reaches the desktop: the X11
// backend where it runs on an X server that answers, the in-memory stand-ins
// otherwise (Qt's offscreen platform, tests). Each interface's shared() asks
// here once; a second backend is added here and nowhere else.
namespace DesktopBackend {
Clipboard* makeClipboard();
Workspace* makeWorkspace();
WindowList* makeWindowList();
KeyEventPoster* makeKeyEventPoster();
std::unique_ptr<HotkeyBackend> makeHotkeyBackend();
std::unique_ptr<GlobalMouseDownMonitor> makeGlobalMouseDownMonitor();
std::shared_ptr<ScreenColorSampler> makeScreenColorSampler();
std::unique_ptr<TrayPanel> makeTrayPanel();
DesktopIconTheme* makeDesktopIconTheme(QObject* parent);
}  // namespace DesktopBackend
