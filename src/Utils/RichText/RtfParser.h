#pragma once

#include "Utils/RichText/RtfCodePages.h"
#include "Utils/RichText/RtfGroupState.h"
#include "Utils/RichText/RtfReader.h"
#include "Utils/RichText/RtfTables.h"
#include "Utils/RichText/RtfTextBuilder.h"

#include <QString>
#include <QStringView>

#include <vector>

// Reads one RTF document: splits it into tokens (groups, control words and
// symbols, hex bytes, text), keeps the stack of group states and sends each
// token to where the current destination says: the text, the font or colour
// table, the document background's shape properties, or nowhere.
class RtfParser {
public:
    // Groups saved one by one; deeper ones share the state they began in.
    static constexpr std::size_t maxGroupDepth = 512;

    explicit RtfParser(const QString& source) : m_source(source) {}

    RtfReader::Result run();

    // How many group states are saved now (never more than maxGroupDepth).
    std::size_t savedGroupCount() const { return m_stack.size(); }

private:
    void handleControlWord(QStringView word, bool hasParameter, int parameter);
    void handleControlSymbol(QChar symbol);
    void handleHexByte(int byte);
    void handleText(QChar character);
    void openGroup();
    void closeGroup();

    const QString& m_source;
    qsizetype m_position = 0;
    RtfGroupState m_state;
    std::vector<RtfGroupState> m_stack;
    qsizetype m_excessDepth = 0;  // groups open beyond maxGroupDepth
    RtfGroupState m_excessState;  // the state where they began
    int m_skipCharacters = 0;  // characters still to skip after \u
    bool m_groupStart = false;  // the previous token opened a group
    bool m_ignorableGroup = false;  // "\*" seen right after the group opened
    int m_defaultFont = -1;
    QString m_shapePropertyName;
    QString m_shapePropertyValue;

    RtfCodePages m_codePages;
    RtfTables m_tables{m_codePages};
    RtfTextBuilder m_text{m_state, m_tables, m_codePages};
};
