#pragma once

#include "Platform/LoginItem/LoginItem.h"

#include <QByteArray>

#include <functional>
#include <optional>

// The login item as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<application id>.desktop) whose command
// carries the login-item flag. An entry that is hidden or switched off counts
// as off.
class XdgAutostartLoginItem : public LoginItem {
public:
    XdgAutostartLoginItem(const QString& executablePath, const QStringList& launchArguments);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;
    bool launchedFromLoginItem() const override { return launchedFromLoginItem_; }
    // Rewrites the entry's Exec when the program it names is gone; see
    // entryFollowingProgram.
    void followRunningProgram() override;

    QString entryPath() const;
    // The desktop entry's text for an executable.
    static QString entryText(const QString& executablePath);
    // Whether an entry's text starts the program: not when it says Hidden=true
    // or X-GNOME-Autostart-enabled=false.
    static bool isEntryEnabled(const QString& text);
    // Quotes an argument of a desktop entry's Exec key.
    static QString quoteExecArgument(const QString& argument);
    // The program an Exec value starts: its first argument with the value's
    // escapes, the quoting and "%%" undone. Nullopt when there is none or a
    // quote is left open.
    static std::optional<QString> execProgram(const QString& execValue);
    // Whether a program named in an Exec key can be started: an absolute path
    // to an executable file, or a name found on PATH (or, with a slash,
    // below the home folder, where the session starts programs).
    static bool programExists(const QString& program);
    // The entry with `program` in place of the first argument of each Exec
    // key of its main group that names a program `exists` does not know;
    // the arguments after it and every other byte of the entry stay. Nullopt
    // when nothing is to change.
    static std::optional<QByteArray> entryFollowingProgram(const QByteArray& entry, const QString& program,
                                                           const std::function<bool(const QString&)>& exists);

private:
    QString executablePath_;
    bool launchedFromLoginItem_ = false;
};
