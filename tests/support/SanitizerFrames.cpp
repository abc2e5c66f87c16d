/*
 * Puts function names into the module frames of a sanitizer report in three passes: it gathers the
 * frames and their distinct offsets by module, asks addr2line once for each module, then writes
 * the names back into the text. A frame that addr2line could not name stays as it was.
 */
#include "support/SanitizerFrames.h"

#include "support/ExternalCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace pelutest {

QByteArray nameModuleFrames(const QByteArray& log, const QString& moduleDir) {
    if (!log.contains(".so+0x")) {
        return log;
    }
    // ThreadSanitizer's "#3 <null> <null> (pelu_web.so+0x18f93)" and the
    // other sanitizers' "#3 0x7f5e2c818f93 (/path/pelu_web.so+0x18f93)".
    static const QRegularExpression frame(
        QStringLiteral(R"(^(\s*#\d+ (?:0x[0-9a-f]+ )?)(?:<null> <null> )?\(([^()+]+\.so)\+0x([0-9a-f]+)\)$)"),
        QRegularExpression::MultilineOption);
    // start and length are positions in the decoded text, not in the bytes of `log`.
    struct Frame {
        qsizetype start;
        qsizetype length;
        QString prefix;
        QString module;
        QString offset;
    };
    const QString text = QString::fromUtf8(log);
    QList<Frame> frames;
    QHash<QString, QStringList> offsetsByModule;
    for (auto match = frame.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString module = found.captured(2);
        if (!QFileInfo::exists(QDir(moduleDir).filePath(QFileInfo(module).fileName()))) {
            continue;  // a library of the system, not ours
        }
        // For `(/path/pelu_web.so+0x18f93)` the module is the whole path and the offset 0x18f93;
        // the prefix keeps the frame number and any address.
        frames.append({found.capturedStart(), found.capturedLength(), found.captured(1), module,
                       QStringLiteral("0x") + found.captured(3)});
        QStringList& offsets = offsetsByModule[module];
        // Stacks often share frames, so a repeated offset is asked for once per module.
        if (!offsets.contains(frames.last().offset)) {
            offsets.append(frames.last().offset);
        }
    }
    // addr2line answers two lines for each address, its function and its
    // place ("??" when it does not know them).
    QHash<QString, QString> names;  // "module offset" -> "function file:line"
    for (auto it = offsetsByModule.cbegin(); it != offsetsByModule.cend(); ++it) {
        // Without -i, addr2line gives one pair of lines per address even where calls were inlined,
        // which the 2 * i indexing below relies on.
        const CommandResult result = runCommand(QStringLiteral("addr2line"),
                                                QStringList{QStringLiteral("-C"), QStringLiteral("-f"),
                                                            QStringLiteral("-e"),
                                                            QDir(moduleDir).filePath(QFileInfo(it.key()).fileName())} +
                                                    it.value(),
                                                std::chrono::seconds(60));
        const QStringList lines = QString::fromUtf8(result.output).split(QLatin1Char('\n'));
        // Too few lines cannot be paired with their addresses, so this module's frames stay
        // unnamed: 3 offsets need at least 6 lines.
        if (!result.succeeded || lines.size() < 2 * it.value().size()) {
            continue;
        }
        for (qsizetype i = 0; i < it.value().size(); ++i) {
            const QString& function = lines[2 * i];
            if (function != QLatin1String("??")) {
                names.insert(it.key() + QLatin1Char(' ') + it.value()[i], function + QLatin1Char(' ') + lines[2 * i + 1]);
            }
        }
    }
    QString named = text;
    // Goes from the last frame to the first, since a replacement can change the length of the text
    // and would shift the start of the frames after it.
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        const Frame& f = frames[i];
        const QString name = names.value(f.module + QLatin1Char(' ') + f.offset);
        if (!name.isEmpty()) {
            named.replace(f.start, f.length,
                          f.prefix + name + QStringLiteral(" (") + f.module + QLatin1Char('+') + f.offset + QLatin1Char(')'));
        }
    }
    return named.toUtf8();
}

}  // namespace pelutest
