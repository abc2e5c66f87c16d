#pragma once

#include "Utils/Notifications/NotificationObserverToken.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class LaunchAtLoginToggle;

// The General pane: interface language, open at login, tray icon, copy
// sound, the colour picker's notation, the history retention and clearing
// the history after a confirmation. Every control stores its setting at once.
class PreferencesGeneralView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesGeneralView(QWidget* parent = nullptr);

    QComboBox* languagePicker() const { return language_; }
    LaunchAtLoginToggle* loginToggle() const { return login_; }
    QCheckBox* showInMenuBarToggle() const { return showInMenuBar_; }
    QCheckBox* soundToggle() const { return sound_; }
    QComboBox* colorFormatPicker() const { return colorFormat_; }
    QComboBox* retentionPicker() const { return retention_; }
    QPushButton* clearHistoryButton() const { return clearHistory_; }

    // The confirmation alert while it shows.
    bool isConfirmingClearHistory() const { return !confirmation_.isNull(); }
    QMessageBox* confirmationAlert() const { return confirmation_; }

    void confirmClearHistory();
    // Erases the history through the clip store; returns at once.
    static void clearHistory();

private:
    QComboBox* language_;
    LaunchAtLoginToggle* login_;
    QCheckBox* showInMenuBar_;
    QCheckBox* sound_;
    QComboBox* colorFormat_;
    QComboBox* retention_;
    QPushButton* clearHistory_;
    QPointer<QMessageBox> confirmation_;
    std::vector<NotificationObserverToken> observations_;
};
