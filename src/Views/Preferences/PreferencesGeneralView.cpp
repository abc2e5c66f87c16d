/*
 * Builds the pane's two form sections and ties their controls to the settings store in both
 * directions. A stored change reaches a control through an observation, which updates it with its
 * signals blocked; a change by the user goes out through the control's own signal and is written
 * to the store. The language box differs: it is set once from L10n and passes a choice to the
 * language service. Clearing the history runs from the footer button through a confirmation alert
 * to the storage service.
 */
#include "Views/Preferences/PreferencesPaneColumn.h"
#include "Views/Preferences/PreferencesGeneralView.h"

#include "Models/ColorFormat.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/App/LanguageService.h"
#include "Views/Shell/Services.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/LaunchAtLoginToggle.h"
#include "Views/Preferences/PreferencesFormSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Gives the translation key for a duration's label. A value outside the listed cases falls past
// the switch and is labelled as one year.
QString retentionKey(HistoryRetentionDuration duration) {
    switch (duration.value) {
    case HistoryRetentionDuration::oneDay: return QStringLiteral("prefs.history_retention_1_day");
    case HistoryRetentionDuration::oneWeek: return QStringLiteral("prefs.history_retention_1_week");
    case HistoryRetentionDuration::oneMonth: return QStringLiteral("prefs.history_retention_1_month");
    case HistoryRetentionDuration::oneYear: return QStringLiteral("prefs.history_retention_1_year");
    case HistoryRetentionDuration::forever: return QStringLiteral("prefs.history_retention_forever");
    }
    return QStringLiteral("prefs.history_retention_1_year");
}

// Selects the item whose data equals `value` without telling the listeners.
void selectData(QComboBox* box, const QString& value) {
    // Without the blocker, showing a stored value would emit currentIndexChanged and write that
    // value straight back.
    const QSignalBlocker blocker(box);
    const int index = box->findData(value);
    // findData() gives -1 for a value that no item carries, and the first item is shown instead.
    // As signals are blocked, this fallback is not stored.
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Makes a checkbox bound to a boolean setting. The observation token goes into the caller's list,
// which has to live as long as the checkbox should follow the setting. The owner is a first parent
// only; addRow() later moves the checkbox into its row.
QCheckBox* makeToggle(const SettingsKey<bool>& key, QWidget* owner,
                      std::vector<NotificationObserverToken>& observations) {
    auto* toggle = new QCheckBox(owner);
    observations.push_back(SettingsStore::shared().observe(key, toggle, [toggle](bool on) {
        // Keeps a change that came from the store from being written to it again through toggled.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(on);
    }));
    // The key is captured by value because the lambda outlives this call. With the toggle as
    // context, the connection ends when the toggle is destroyed.
    QObject::connect(toggle, &QCheckBox::toggled, toggle,
                     [key](bool on) { SettingsStore::shared().setValue(key, on); });
    return toggle;
}

}  // namespace

PreferencesGeneralView::PreferencesGeneralView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreferencesGeneralView"));
    const L10n& l10n = L10n::shared();
    SettingsStore& settings = SettingsStore::shared();

    const PreferencesPaneColumn pane = PreferencesPaneColumn::install(this, 18);
    QWidget* content = pane.content;
    QVBoxLayout* layout = pane.column;

    // Section 1: language, login, tray, sound, colour notation.
    auto* general = new PreferencesFormSection(content);
    // Created without a parent, like the other pickers here; addRow() reparents it and so takes
    // ownership.
    language_ = new QComboBox;
    language_->setObjectName(QStringLiteral("LanguagePicker"));
    for (const LanguageService::Language& language : LanguageService::Language::allCases()) {
        language_->addItem(language.displayName(l10n), language.rawValue());
    }
    selectData(language_, l10n.language());
    // Connected after the box is filled, because adding the first item moves the current index
    // from -1 to 0, and that would be taken for the user's choice.
    connect(language_, &QComboBox::currentIndexChanged, this, [this] {
        const QString raw = language_->currentData().toString();
        const auto language = LanguageService::Language::fromRaw(raw);
        Services* services = Services::shared();
        // The service is preferred. If the raw value is unknown, or the container or its language
        // service is absent, the raw value goes to L10n directly.
        if (language && services && services->languageService) {
            services->languageService->setCurrentLanguage(*language);
        } else {
            L10n::shared().setLanguage(raw);
        }
    });
    general->addRow(l10n.text(QStringLiteral("language")), language_);

    login_ = new LaunchAtLoginToggle;
    general->addRow(l10n.text(QStringLiteral("prefs.open_at_login")), login_);

    showInMenuBar_ = makeToggle(SettingsKeys::showInMenuBar, this, observations_);
    showInMenuBar_->setObjectName(QStringLiteral("ShowInMenuBarToggle"));
    general->addRow(l10n.text(QStringLiteral("prefs.show_in_menu_bar")), showInMenuBar_);

    sound_ = makeToggle(SettingsKeys::playSound, this, observations_);
    sound_->setObjectName(QStringLiteral("SoundToggle"));
    general->addRow(l10n.text(QStringLiteral("prefs.sound_effects")), sound_);

    colorFormat_ = new QComboBox;
    colorFormat_->setObjectName(QStringLiteral("ColorFormatPicker"));
    for (ColorFormat format : allColorFormats) {
        // The visible name is for display; the raw value stored as item data is what both lambdas
        // below match on.
        colorFormat_->addItem(displayName(format), rawValue(format));
    }
    observations_.push_back(settings.observe(SettingsKeys::screenColorOutputFormat, colorFormat_,
                                             [this](ColorFormat format) { selectData(colorFormat_, rawValue(format)); }));
    connect(colorFormat_, &QComboBox::currentIndexChanged, this, [this] {
        // A raw value that doesn't parse leaves the setting as it was.
        if (auto format = colorFormatFromRaw(colorFormat_->currentData().toString())) {
            SettingsStore::shared().setValue(SettingsKeys::screenColorOutputFormat, *format);
        }
    });
    general->addRow(l10n.text(QStringLiteral("prefs.color_picker_output_format")), colorFormat_);
    layout->addWidget(general);

    // Section 2: history retention and clearing.
    auto* history = new PreferencesFormSection(content);
    history->setHeader(l10n.text(QStringLiteral("prefs.history")),
                       l10n.text(QStringLiteral("prefs.history_retention_desc")));
    retention_ = new QComboBox;
    retention_->setObjectName(QStringLiteral("RetentionPicker"));
    for (const HistoryRetentionDuration& duration : HistoryRetentionDuration::allCases()) {
        retention_->addItem(l10n.text(retentionKey(duration)), duration.rawValue());
    }
    observations_.push_back(settings.observe(
        SettingsKeys::historyRetentionDuration, retention_,
        [this](HistoryRetentionDuration duration) { selectData(retention_, duration.rawValue()); }));
    connect(retention_, &QComboBox::currentIndexChanged, this, [this] {
        if (auto duration = HistoryRetentionDuration::fromRaw(retention_->currentData().toString())) {
            SettingsStore::shared().setValue(SettingsKeys::historyRetentionDuration, *duration);
        }
    });
    history->addRow(l10n.text(QStringLiteral("prefs.history_retention")), retention_);
    clearHistory_ = new QPushButton(l10n.text(QStringLiteral("prefs.clear_history_button")));
    clearHistory_->setObjectName(QStringLiteral("ClearHistoryButton"));
    connect(clearHistory_, &QPushButton::clicked, this, &PreferencesGeneralView::confirmClearHistory);
    history->setFooter(clearHistory_);
    layout->addWidget(history);
    layout->addStretch(1);
}

void PreferencesGeneralView::confirmClearHistory() {
    // Just one alert exists at a time: a further click brings the open one forward.
    if (confirmation_) {
        confirmation_->raise();
        return;
    }
    const L10n& l10n = L10n::shared();
    const QString title = l10n.text(QStringLiteral("prefs.clear_history_alert_title"));
    auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setInformativeText(l10n.text(QStringLiteral("prefs.clear_history_alert_message")));
    alert->setObjectName(QStringLiteral("ClearHistoryAlert"));
    // Closing the alert deletes it, which clears the QPointer. That makes
    // isConfirmingClearHistory() false again and lets the next click build a new alert.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* clear = alert->addButton(l10n.text(QStringLiteral("prefs.clear_history_confirm")),
                                          QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("ClearHistoryConfirm"));
    QPushButton* cancel = alert->addButton(l10n.text(QStringLiteral("general.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ClearHistoryCancel"));
    // Return and Escape both lead to Cancel, so erasing takes a deliberate choice of the other
    // button.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // Compares the button itself, so Cancel, also when reached through Escape, simply closes the
    // alert.
    connect(alert, &QMessageBox::buttonClicked, this, [clear](QAbstractButton* button) {
        if (button == clear) {
            clearHistory();
        }
    });
    confirmation_ = alert;
    // open() returns at once without a nested event loop; the answer arrives later through
    // buttonClicked.
    alert->open();
}

void PreferencesGeneralView::clearHistory() {
    // Does nothing when the container or its storage service is absent.
    if (Services* services = Services::shared(); services && services->clipRecordStorageService) {
        services->clipRecordStorageService->eraseHistory();
    }
}
