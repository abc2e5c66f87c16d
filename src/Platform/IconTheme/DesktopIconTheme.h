#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

// The icon theme the desktop has chosen, the one its GTK programs and panels
// draw with: the theme the settings daemon names (Net/IconThemeName, where a
// daemon runs: MATE, Xfce, Cinnamon and LXDE have one), else
// gtk-icon-theme-name of GTK's settings.ini, else Adwaita. It is followed
// while the program runs: a daemon that starts, stops or names another
// theme, and edits of the settings files.
class DesktopIconTheme : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultTheme = "Adwaita";

    // The desktop's, made on first use on the application's thread (see
    // DesktopBackend); it lives as long as the application object.
    static DesktopIconTheme& shared();

    QString name() const { return name_; }

Q_SIGNALS:
    // A new name, told from the event loop.
    void changed(const QString& name);

protected:
    explicit DesktopIconTheme(QObject* parent);

    // What the settings daemon names; empty where none runs or it names no
    // theme. Subclasses tell it first at the end of their construction.
    void setSettingsDaemonTheme(const QString& name);

private:
    void update();
    // Watches the settings files, and the folders they would be made in.
    void watchSettingsFiles();

    QFileSystemWatcher* settingsFiles_ = nullptr;
    QString daemonTheme_;
    QString name_;
};
