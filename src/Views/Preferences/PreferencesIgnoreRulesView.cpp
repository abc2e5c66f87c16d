/*
 * Shows the remote clipboard switch and the list of ignored applications, and edits that list
 * through IgnoreAppsService. Adding runs from the button to selectApp(), then through the
 * chooser's finished signal to handleAppSelection() and addApp(), which hands the application to
 * the service. The list on screen is not touched along that path: it is rebuilt in full whenever
 * the service emits ignoreAppsChanged. The service may be null, so it is tested before each use.
 */
#include "Views/Preferences/PreferencesPaneColumn.h"
#include "Views/Preferences/PreferencesIgnoreRulesView.h"

#include "Services/Capture/IgnoreAppsService.h"
#include "Views/Shell/Services.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Views/Preferences/IgnoreAppRow.h"
#include "Views/Preferences/InstalledApplicationChooser.h"
#include "Views/Preferences/PreferencesFormSection.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

PELU_LOGGING_CATEGORY(lcIgnoreRulesView, "preferences-ignore-rules-view")

std::function<InstalledApplicationChooser*(QWidget*)>& PreferencesIgnoreRulesView::chooserFactory() {
    // Created on the first call and shared by all panes. As a reference is returned, a caller can
    // assign another factory, which selectApp() uses from then on.
    static std::function<InstalledApplicationChooser*(QWidget*)> factory = [](QWidget* parent) {
        return new InstalledApplicationChooser(parent);
    };
    return factory;
}

namespace {
IgnoreAppsService* sharedIgnoreList() {
    Services* services = Services::shared();
    return services ? services->ignoreAppsService.get() : nullptr;
}
}  // namespace

// A null argument selects the shared container's service, which may itself be null. service_ is a
// QPointer, so it also turns null if the service is destroyed before the pane.
PreferencesIgnoreRulesView::PreferencesIgnoreRulesView(IgnoreAppsService* ignoreList, QWidget* parent)
    : QWidget(parent), service_(ignoreList ? ignoreList : sharedIgnoreList()) {
    setObjectName(QStringLiteral("PreferencesIgnoreRulesView"));
    const L10n& l10n = L10n::shared();
    const PreferencesPaneColumn pane = PreferencesPaneColumn::install(this, 18);
    QWidget* content = pane.content;
    QVBoxLayout* layout = pane.column;

    auto* remoteSection = new PreferencesFormSection(content);
    remoteSection->setHeader(l10n.text(QStringLiteral("prefs.remote_clipboard")),
                             l10n.text(QStringLiteral("prefs.remote_clipboard_desc")));
    remote_ = new QCheckBox;
    remote_->setObjectName(QStringLiteral("RemoteClipboardToggle"));
    remoteObservation_ = SettingsStore::shared().observe(SettingsKeys::saveRemoteClipboardContent, remote_,
                                                         [this](bool on) {
                                                             // Stops a change arriving from the store from being
                                                             // written back through toggled.
                                                             const QSignalBlocker blocker(remote_);
                                                             remote_->setChecked(on);
                                                         });
    connect(remote_, &QCheckBox::toggled, this,
            [](bool on) { SettingsStore::shared().setValue(SettingsKeys::saveRemoteClipboardContent, on); });
    remoteSection->addRow(l10n.text(QStringLiteral("prefs.save_remote_clipboard_content")), remote_);
    layout->addWidget(remoteSection);

    appsSection_ = new PreferencesFormSection(content);
    appsSection_->setHeader(l10n.text(QStringLiteral("prefs.ignore_apps")),
                            l10n.text(QStringLiteral("prefs.ignore_apps_desc")));
    add_ = new QPushButton(l10n.text(QStringLiteral("prefs.add_app")));
    add_->setObjectName(QStringLiteral("IgnoreAppAdd"));
    connect(add_, &QPushButton::clicked, this, &PreferencesIgnoreRulesView::selectApp);
    appsSection_->setFooter(add_);
    layout->addWidget(appsSection_);
    layout->addStretch(1);

    if (IgnoreAppsService* ignore = service()) {
        connect(ignore, &IgnoreAppsService::ignoreAppsChanged, this, &PreferencesIgnoreRulesView::rebuildRows);
    }
    // The signal reports later changes only, so the first fill is done by hand. Without a service
    // the list stays empty.
    rebuildRows();
}

QList<IgnoreAppRow*> PreferencesIgnoreRulesView::rows() const {
    QList<IgnoreAppRow*> result;
    // The search is recursive, as the rows are nested inside the section's panel.
    for (IgnoreAppRow* row : findChildren<IgnoreAppRow*>()) {
        // Rows removed by clearRows() are hidden at once but stay children until their deferred
        // deletion; this leaves them out. isHidden() tests the row's own state, whereas
        // isVisible() would also be false while the pane is off screen.
        if (!row->isHidden()) {
            result.append(row);
        }
    }
    return result;
}

void PreferencesIgnoreRulesView::rebuildRows() {
    // Old rows go first, or each change would append the whole list again.
    appsSection_->clearRows();
    if (IgnoreAppsService* ignore = service()) {
        for (const IgnoreApp& app : ignore->ignoreApps()) {
            appsSection_->addRow(new IgnoreAppRow(app, ignore));
        }
    }
}

void PreferencesIgnoreRulesView::selectApp() {
    // While a chooser is open, it is brought to the front instead of opening a second one.
    if (chooser_) {
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    // The factory must return a chooser, not null, since it is used without a check.
    InstalledApplicationChooser* chooser = chooserFactory()(this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser_ = chooser;
    connect(chooser, &QDialog::finished, this, [this, chooser](int result) {
        // The chooser still exists while finished is emitted, so its selection can be read here;
        // it is deleted after closing. Any result but Accepted becomes an empty optional, which
        // adds nothing.
        handleAppSelection(result == QDialog::Accepted ? chooser->selectedEntry() : std::nullopt);
    });
    chooser->open();
}

void PreferencesIgnoreRulesView::handleAppSelection(const std::optional<DesktopEntryIndex::Entry>& entry) {
    if (entry) {
        addApp(entry->id, entry->name);
    }
}

void PreferencesIgnoreRulesView::addApp(const QString& desktopId, const QString& name) {
    // Both values are trimmed before the check, so a name of two spaces counts as empty and is
    // refused, while " viewer.desktop " is added as "viewer.desktop".
    const QString id = desktopId.trimmed();
    const QString shownName = name.trimmed();
    if (id.isEmpty() || shownName.isEmpty()) {
        qCCritical(lcIgnoreRulesView).noquote() << "❌ 无法读取应用信息: " + desktopId;
        return;
    }
    if (IgnoreAppsService* ignore = service()) {
        ignore->addIgnoreApp(id, shownName);
    }
    qCInfo(lcIgnoreRulesView).noquote() << "✅ 已加入忽略列表: " + shownName + " (" + id + ")";
}
