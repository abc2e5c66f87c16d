#pragma once

#include "Platform/Tray/TrayPanelLook.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The colours the tray glyph is drawn in: a template image takes the ink of
// the bar it sits on. Where nothing tells what the glyph sits on, it gets an
// outline of the opposite lightness, so that it reads on light and dark bars
// alike.
struct TrayGlyphInk {
    QColor ink;
    QColor outline;  // invalid: none

    bool operator==(const TrayGlyphInk& other) const = default;

    // The least luminance contrast a glyph needs to read on its bar.
    static constexpr double minimumContrast = 3.0;

    // The ink for the panel, chosen against all the colours it shows around
    // the item, so that on a gradient the glyph reads on every row: the
    // host's own where it gives one and it reads on about as much of the
    // bar as black or white would, else the desktop's text colour where it
    // does, else black or white, whichever reads on more of it. On a flat
    // bar an ink reads there or not at all. The host's ink where nothing
    // shows what the panel looks like; else `desktopText` with an outline.
    static TrayGlyphInk forPanel(const TrayPanelLook& panel, const QColor& desktopText);

    // The WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
    static double contrast(const QColor& a, const QColor& b);

    // The glyph of the SVG at `resourcePath` as a template image in the
    // sizes trays ask for: its shape filled with the ink, over the outline
    // where there is one. Null when the SVG cannot be read.
    QIcon templateIcon(const QString& resourcePath) const;
};
