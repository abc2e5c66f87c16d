#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The About pane: the application's icon, name and version, the maker's
// rights notice, and four buttons: update check, website, feedback mail and
// privacy policy.
class PreferencesAboutView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesAboutView(QWidget* parent = nullptr);

    // "Version <short version> (<build>)": "1.0.0" and "1" stand in for empty values.
    static QString versionText(const QString& shortVersion, const QString& buildNumber);
    // The text for this build.
    static QString versionText();
    // The application's icon; a null image when there is none (nothing is then shown).
    static QImage applicationIcon();
};
