#pragma once

#include <QString>
#include <QStringList>

// Starting the application when the user logs in, and telling whether the
// current launch came from there.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // False (after a logged warning) when the change could not be made.
    virtual bool setEnabled(bool enabled) = 0;
    virtual bool launchedFromLoginItem() const = 0;
    // Called at each start: when the login item names a program that is gone
    // (Pelu was installed elsewhere, or the build it ran from was removed),
    // it is pointed at the running program, so that a login starts Pelu
    // again. An item that names a program that exists is left as it is.
    virtual void followRunningProgram() = 0;

    // The argument that marks a launch from the login item.
    static QString launchFlag() { return QStringLiteral("--from-login-item"); }

    // The process-wide login item (XDG autostart), set up from the program's
    // arguments. setShared() replaces it (tests); nullptr restores the default.
    static LoginItem& shared();
    static void setShared(LoginItem* item);
    static void setLaunchArguments(const QStringList& arguments);
};

// In-memory login item for tests.
class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value) override {
        enabled = value;
        return true;
    }
    bool launchedFromLoginItem() const override { return fromLoginItem; }
    void followRunningProgram() override {}

    bool enabled = false;
    bool fromLoginItem = false;
};
