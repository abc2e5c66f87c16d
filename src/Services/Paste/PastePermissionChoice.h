#pragma once

// How a paste may go ahead: post the paste keys, only copy, or nothing.
enum class PastePermissionChoice { directPaste, copyToClipboard, dismissed };
