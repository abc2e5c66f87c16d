#pragma once

#include <QtCore/qnamespace.h>

// Where the text of a group goes.
enum class RtfDestination {
    Text,
    FontTable,
    ColorTable,
    Skip,
    Background,
    ShapePropertyName,
    ShapePropertyValue,
};

// What a group carries: its destination and the character and paragraph
// format in force. "{" saves it and "}" brings it back.
struct RtfGroupState {
    RtfDestination destination = RtfDestination::Text;
    // Character format.
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int foreground = 0;  // colour table index; 0 is "auto"
    int background = 0;
    int script = 0;      // 1 superscript, -1 subscript
    int unicodeSkip = 1;
    // Paragraph format.
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};
