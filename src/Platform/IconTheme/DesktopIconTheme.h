#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

// The icon theme the desktop has chosen, the one its GTK programs and panels
// draw with: the theme the settings daemon names (Net/IconThemeName, where a
// daemon runs: MATE, Xfce, Cinnamon and LXDE have one), else
// gtk-icon-theme-name of GTK's settings.ini, else Adwaita. It is followed
// while the program runs: a daemon that starts, stops or names another
// theme, and edits of the settings files. A burst of changes is taken
// together: the first is read at once, and those that follow within
// settleMilliseconds of it are read once that time is up, the latest winning,
// so that a new name is told at most every settleMilliseconds. A name that cannot be a theme's folder (see
// refusal()) is refused with a log line, and the next source decides.
class DesktopIconTheme : public QObject {
    Q_OBJECT
public:
    static constexpr const char* defaultTheme = "Adwaita";
    // Theme names are folder names; real ones are a few dozen bytes long.
    static constexpr int longestName = 255;
    // The least time between two names told.
    static constexpr int settleMilliseconds = 250;

    // The desktop's, made on first use on the application's thread (see
    // DesktopBackend); it lives as long as the application object.
    static DesktopIconTheme& shared();

    QString name() const { return name_; }

    // Why a theme name is refused, empty when it is not: a name longer than
    // longestName bytes, one with a control character, or one that is not a
    // single folder name ("/", "." or ".."), such as an absolute path or one
    // that climbs out of the icon folders with "../".
    static QString refusal(const QString& name);

Q_SIGNALS:
    // A new name, told from the event loop.
    void changed(const QString& name);

protected:
    explicit DesktopIconTheme(QObject* parent);

    // What the settings daemon names; empty where none runs or it names no
    // theme. Subclasses tell it first at the end of their construction.
    void setSettingsDaemonTheme(const QString& name);

private:
    // Updates at once, or once the changes settle.
    void requestUpdate();
    void update();
    // The name when it is acceptable; empty, with a log line, when refused.
    static QString accepted(const QString& name, const char* source);
    // Watches the settings files, and the folders they would be made in.
    void watchSettingsFiles();

    QFileSystemWatcher* settingsFiles_ = nullptr;
    QTimer* settle_ = nullptr;
    bool updatePending_ = false;
    QString daemonTheme_;
    QString name_;
};
