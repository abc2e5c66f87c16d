#pragma once

#include "Models/ClipRecordSource.h"
#include "Platform/Workspace/WindowProgram.h"

// Content copied on another device (a phone) reaches this desktop's clipboard
// through KDE Connect or GSConnect: their programs own the clipboard when such
// a copy lands. KDE Connect's daemon (kdeconnectd) owns it through a bare Qt
// window, known by its process only. GSConnect's daemon, a gjs script, owns
// it through a GTK window named "gsconnect"; where GNOME Shell's GSConnect
// extension sets the clipboard for it, the shell owns it and the copy cannot
// be told from the shell's own.
namespace OtherDeviceClipboard {

// Whether the clipboard owner is one of those programs.
bool isDeliveredBy(const WindowProgram& owner);

// The source of such clips: "Other Devices" with our own identifier, whose
// icon is ours (AppIconProvider).
ClipRecordSource source();

}  // namespace OtherDeviceClipboard
