#pragma once

#include "Utils/RichText/RtfCodePages.h"
#include "Utils/RichText/RtfControlWord.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

// The font and colour tables of one document, filled while the reader is in
// their groups.
class RtfTables {
public:
    struct Font {
        QString name;
        QByteArray codec;  // empty: the document's code page
    };

    explicit RtfTables(RtfCodePages& codePages) : m_codePages(codePages) {}

    // Font table: \fN starts an entry, \fcharsetN or \cpgN gives its code
    // page, text names it (hex bytes decoded in that code page) and ";" ends
    // it.
    void fontTableWord(RtfControlWord word, bool hasParameter, int parameter);
    void fontTableByte(char byte) { m_fontBytes.append(byte); }
    void fontTableCharacter(QChar character);
    // Ends the entry being read; one without a number is dropped.
    void finishFontEntry();
    // Whether a name has been read for the current entry.
    bool hasFontName() const { return !m_fontName.isEmpty(); }

    // Colour table: \redN, \greenN and \blueN, ";" ends an entry; an entry
    // without any of them is "auto".
    void startColorTable();
    void colorTableWord(RtfControlWord word, int parameter);
    void finishColorEntry();

    const Font* font(int number) const;
    // The colour at `index`; invalid for "auto" and past the table's end.
    QColor color(int index) const;

    // Goes up with every change, so that formats built from the tables are
    // built again.
    int revision() const { return m_revision; }

private:
    // Decodes the hex bytes read so far onto the name.
    void takeFontBytes();

    RtfCodePages& m_codePages;
    QHash<int, Font> m_fonts;
    int m_fontNumber = -1;
    int m_fontCharset = -1;  // -1000 - N: the explicit code page N
    QString m_fontName;
    QByteArray m_fontBytes;
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_revision = 0;
};
