/*
 * Holds the panel interface's destructor, which does nothing of its own.
 */
#include "Platform/Tray/TrayPanel.h"

TrayPanel::~TrayPanel() = default;
