#pragma once

#include <QString>

// The panes of the preferences window, in their order.
enum class PreferenceTab { general, ignoreRules, shortcuts, catCompanion, friends, about };
