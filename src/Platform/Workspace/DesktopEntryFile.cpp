/*
 * Turns the text of a desktop entry into key and value pairs, and splits one command value into
 * words. Neither function keeps state between calls. A value leaves mainGroup() still escaped, so
 * an Exec value has to go through execArguments() before its words can be used. That function
 * works in two passes, string escapes first and quoting second, because the quoting rules apply to
 * the text the first pass produces.
 */
#include "Platform/Workspace/DesktopEntryFile.h"

namespace DesktopEntryFile {

QList<Value> mainGroup(const QString& text) {
    QList<Value> values;
    bool inMainGroup = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line without '=' (-1) or with nothing before it (0). Only the first '=' splits:
        // "Exec=env A=b prog" gives the value "env A=b prog".
        if (eq <= 0) {
            continue;
        }
        values.append(Value{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return values;
}

QStringList execArguments(const QString& exec) {
    // First the escapes of a string value; an unknown one stays as written.
    QString decoded;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const char16_t next = exec[i + 1].unicode();
            const char16_t unescaped = next == u's'    ? u' '
                                       : next == u'n'  ? u'\n'
                                       : next == u't'  ? u'\t'
                                       : next == u'r'  ? u'\r'
                                       : next == u'\\' ? u'\\'
                                                       : 0;
            // 0 marks an unknown escape. Its backslash stays in the text, so that "\$" reaches the
            // quoting pass intact.
            if (unescaped != 0) {
                decoded += QChar(unescaped);
                ++i;
                continue;
            }
        }
        decoded += exec[i];
    }
    // Then the Exec quoting: inside double quotes a backslash escapes ", `, $
    // and \. Outside them, as the launchers that read Exec like a shell do, a
    // backslash escapes the next character and single quotes hold their text.
    QStringList words;
    QString word;
    // Kept apart from word.isEmpty(), so that "" in quotes still yields an empty argument.
    bool inWord = false;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'"') {
            inWord = true;
            // Leaves i on the closing quote, which the outer loop then steps over. The word stays
            // open, so a"b c"d becomes the single word ab cd.
            for (++i;; ++i) {
                if (i >= decoded.size()) {
                    return {};
                }
                if (decoded[i] == u'"') {
                    break;
                }
                if (decoded[i] == u'\\' && i + 1 < decoded.size() && QStringView(u"\"`$\\").contains(decoded[i + 1])) {
                    ++i;
                }
                word += decoded[i];
            }
        } else if (c == u'\'') {
            const qsizetype close = decoded.indexOf(u'\'', i + 1);
            if (close < 0) {
                return {};
            }
            inWord = true;
            word += decoded.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
        } else {
            inWord = true;
            // A backslash that ends the text has nothing to escape and is kept as itself.
            if (c == u'\\' && i + 1 < decoded.size()) {
                ++i;
            }
            word += decoded[i];
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

}  // namespace DesktopEntryFile
