#include "Platform/LoginItem/XdgAutostartLoginItem.h"

#include "Platform/Workspace/DesktopEntryFile.h"
#include "Base/Constants.h"
#include "Base/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

PELU_LOGGING_CATEGORY(lcLoginItem, "login-item")

namespace {
LoginItem*& sharedOverride() {
    static LoginItem* item = nullptr;
    return item;
}
QStringList& launchArguments() {
    static QStringList arguments;
    return arguments;
}
}  // namespace

LoginItem& LoginItem::shared() {
    if (sharedOverride()) {
        return *sharedOverride();
    }
    static XdgAutostartLoginItem item(QCoreApplication::applicationFilePath(), launchArguments());
    return item;
}

void LoginItem::setShared(LoginItem* item) { sharedOverride() = item; }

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
