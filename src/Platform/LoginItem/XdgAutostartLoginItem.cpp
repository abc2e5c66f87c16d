#include "Platform/LoginItem/XdgAutostartLoginItem.h"

#include "Platform/Workspace/DesktopEntryFile.h"
#include "Base/Constants.h"
#include "Base/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

PELU_LOGGING_CATEGORY(lcLoginItem, "login-item")

namespace {
LoginItem*& loginItemOverride() {
    static LoginItem* item = nullptr;
    return item;
}
QStringList& launchArguments() {
    static QStringList arguments;
    return arguments;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The first argument of an Exec value as the file holds it, and where it
// starts and ends in that text.
struct ExecArgument {
    QString text;
    qsizetype start = 0;
    qsizetype end = 0;
};

std::optional<ExecArgument> firstExecArgument(const QString& raw) {
    qsizetype start = 0;
    while (start < raw.size() && (raw[start] == u' ' || raw[start] == u'\t')) {
        ++start;
    }
    // First the escapes of a string value (\s, \n, \t, \r, \\). Each character
    // keeps where it ends in the raw text, so that the argument's end can be
    // found there. An unknown escape is kept as it is written.
    QString decoded;
    QList<qsizetype> ends;
    for (qsizetype i = start; i < raw.size(); ++i) {
        if (raw[i] == u'\\' && i + 1 < raw.size()) {
            QChar unescaped;
            switch (raw[i + 1].unicode()) {
            case u's': unescaped = u' '; break;
            case u'n': unescaped = u'\n'; break;
            case u't': unescaped = u'\t'; break;
            case u'r': unescaped = u'\r'; break;
            case u'\\': unescaped = u'\\'; break;
            default: break;
            }
            if (!unescaped.isNull()) {
                decoded += unescaped;
                ends.append(i + 2);
                ++i;
                continue;
            }
        }
        decoded += raw[i];
        ends.append(i + 1);
    }
    // Then the Exec quoting: in a double-quoted part a backslash escapes
    // each of \", \`, \$ and \\ (and is kept before anything else). Outside
    // double quotes a backslash escapes the next character and single quotes
    // hold their text as it is, as the launchers that parse Exec like a
    // shell accept.
    QString argument;
    bool quoted = false;
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < decoded.size() &&
                       QStringView(u"\"`$\\").contains(decoded[i + 1])) {
                argument += decoded[++i];
            } else {
                argument += c;
            }
            ++i;
            continue;
        }
        if (isBlank(c)) {
            break;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\'') {
            const qsizetype close = decoded.indexOf(u'\'', i + 1);
            if (close < 0) {
                return std::nullopt;
            }
            argument += decoded.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\' && i + 1 < decoded.size()) {
            argument += decoded[++i];
        } else {
            argument += c;
        }
        ++i;
    }
    if (quoted || argument.isEmpty()) {
        return std::nullopt;
    }
    argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return ExecArgument{argument, start, ends[i - 1]};
}
}  // namespace

LoginItem& LoginItem::shared() {
    if (loginItemOverride()) {
        return *loginItemOverride();
    }
    static XdgAutostartLoginItem item(QCoreApplication::applicationFilePath(), launchArguments());
    return item;
}

void LoginItem::setShared(LoginItem* item) { loginItemOverride() = item; }

void LoginItem::setLaunchArguments(const QStringList& arguments) { launchArguments() = arguments; }

XdgAutostartLoginItem::XdgAutostartLoginItem(const QString& executablePath, const QStringList& arguments)
    : executablePath_(executablePath), launchedFromLoginItem_(arguments.mid(1).contains(launchFlag())) {}

QString XdgAutostartLoginItem::entryPath() const {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/") + Constants::appId() + QStringLiteral(".desktop"));
}

QString XdgAutostartLoginItem::quoteExecArgument(const QString& argument) {
    // Desktop Entry Specification: quote, and escape ", `, $ and \ inside quotes.
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');  // a literal percent sign is written twice
        }
        quoted += c;
    }
    // The string value itself escapes backslashes once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString XdgAutostartLoginItem::entryText(const QString& executablePath) {
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Pelu\n");
    text += QStringLiteral("Exec=") + quoteExecArgument(executablePath) + QLatin1Char(' ') + launchFlag() +
            QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text;
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return isEntryEnabled(QString::fromUtf8(file.readAll()));
}

bool XdgAutostartLoginItem::isEntryEnabled(const QString& text) {
    // Only the main group counts; an entry that is hidden or switched off
    // (the desktop's own "don't start" toggle) starts nothing.
    for (const auto& [key, value] : DesktopEntryFile::mainGroup(text)) {
        if (key == QLatin1String("Hidden") && value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        if (key == QLatin1String("X-GNOME-Autostart-enabled") &&
            value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return true;
}

bool XdgAutostartLoginItem::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            qCWarning(lcLoginItem).noquote() << "⚠️ 无法移除登录项: " + path;
            return false;
        }
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = entryText(executablePath_).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcLoginItem).noquote() << "⚠️ 无法写入登录项: " + path;
        return false;
    }
    return true;
}

std::optional<QString> XdgAutostartLoginItem::execProgram(const QString& execValue) {
    if (const std::optional<ExecArgument> argument = firstExecArgument(execValue)) {
        return argument->text;
    }
    return std::nullopt;
}

bool XdgAutostartLoginItem::programExists(const QString& program) {
    const auto isProgram = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (QDir::isAbsolutePath(program)) {
        return isProgram(program);
    }
    if (!QStandardPaths::findExecutable(program).isEmpty()) {
        return true;
    }
    return program.contains(u'/') && isProgram(QDir::home().filePath(program));
}

std::optional<QByteArray> XdgAutostartLoginItem::entryFollowingProgram(
    const QByteArray& entry, const QString& program, const std::function<bool(const QString&)>& exists) {
    QByteArray result;
    result.reserve(entry.size() + program.size());
    bool changed = false;
    bool inMainGroup = false;
    qsizetype lineStart = 0;
    while (lineStart < entry.size()) {
        const qsizetype newline = entry.indexOf('\n', lineStart);
        const qsizetype lineEnd = newline < 0 ? entry.size() : newline;
        const QByteArray line = entry.mid(lineStart, lineEnd - lineStart);
        QByteArray shown = line;
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inMainGroup = trimmed == "[Desktop Entry]";
        } else if (inMainGroup && line.indexOf('=') > 0 && line.left(line.indexOf('=')).trimmed() == "Exec") {
            // Only a line that is UTF-8 can be read and written back as it was.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = utf8(line);
            const qsizetype eq = text.indexOf(u'=');
            const QString value = text.mid(eq + 1);
            const std::optional<ExecArgument> argument = utf8.hasError() ? std::nullopt : firstExecArgument(value);
            if (argument && !exists(argument->text)) {
                shown = (text.left(eq + 1) + value.left(argument->start) + quoteExecArgument(program) +
                         value.mid(argument->end))
                            .toUtf8();
                changed = true;
            }
        }
        result += shown;
        if (newline >= 0) {
            result += '\n';
        }
        lineStart = lineEnd + 1;
    }
    if (!changed) {
        return std::nullopt;
    }
    return result;
}

void XdgAutostartLoginItem::followRunningProgram() {
    const QString path = entryPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;  // no entry: Pelu does not start at login
    }
    const QByteArray entry = file.readAll();
    file.close();
    if (!programExists(executablePath_)) {
        return;  // the running program is no better a name
    }
    const std::optional<QByteArray> updated = entryFollowingProgram(entry, executablePath_, &programExists);
    if (!updated) {
        return;
    }
    QString before;
    for (const auto& [key, value] : DesktopEntryFile::mainGroup(QString::fromUtf8(entry))) {
        if (key == QLatin1String("Exec")) {
            before = execProgram(value).value_or(value);
        }
    }
    // The new text replaces the entry at once, and takes its permissions.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly) || save.write(*updated) != updated->size() || !save.commit()) {
        qCWarning(lcLoginItem).noquote() << "⚠️ 无法更新登录项: " + path;
        return;
    }
    qCInfo(lcLoginItem).noquote() << "🔧 登录项所指的程序已不存在 (" + before + ")，已改为当前程序: " +
                                          executablePath_;
}
