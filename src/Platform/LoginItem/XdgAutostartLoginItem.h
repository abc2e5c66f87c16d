#pragma once

#include "Platform/LoginItem/LoginItem.h"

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

    QString entryPath() const;
    // The desktop entry's text for an executable.
    static QString entryText(const QString& executablePath);
    // Whether an entry's text starts the program: not when it says Hidden=true
    // or X-GNOME-Autostart-enabled=false.
    static bool isEntryEnabled(const QString& text);
    // Quotes an argument of a desktop entry's Exec key.
    static QString quoteExecArgument(const QString& argument);

private:
    QString executablePath_;
    bool launchedFromLoginItem_ = false;
};
