#pragma once

// The light or dark appearance a view is drawn in.
enum class ColorScheme { light, dark };
