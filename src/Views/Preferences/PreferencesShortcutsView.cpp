/*
 * Lists the shortcuts as recorder rows in one form section, with a reset button as its footer. The
 * rows and resetAll() work on the same registry, chosen once in the constructor.
 */
#include "Views/Preferences/PreferencesShortcutsView.h"

#include "Platform/Hotkeys/ShortcutRegistry.h"
#include "Utils/Localization/L10n.h"
#include "Views/Preferences/CustomShortcutRow.h"
#include "Views/Preferences/PreferencesFormSection.h"

#include <QPushButton>
#include <QVBoxLayout>

// The registry is kept as a plain pointer and not owned, so one passed in must outlive the pane.
PreferencesShortcutsView::PreferencesShortcutsView(ShortcutRegistry* registry, QWidget* parent)
    : QWidget(parent), registry_(registry ? registry : &ShortcutRegistry::shared()) {
    setObjectName(QStringLiteral("PreferencesShortcutsView"));
    const L10n& l10n = L10n::shared();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* section = new PreferencesFormSection(this);
    // The order here is the order on screen and in rows().
    const QList<std::pair<QString, ShortcutName>> rows{
        {l10n.text(QStringLiteral("prefs.shortcut_activate_app"), QStringLiteral("Pelu")), ShortcutName::activateApp()},
        {l10n.text(QStringLiteral("menu.pick_color")), ShortcutName::pickColorFromScreen()},
        {l10n.text(QStringLiteral("prefs.shortcut_next_space")), ShortcutName::selectNextSpace()},
        {l10n.text(QStringLiteral("prefs.shortcut_previous_space")), ShortcutName::selectPreviousSpace()},
    };
    for (const auto& [title, name] : rows) {
        auto* row = new CustomShortcutRow(title, name, registry_);
        rows_.append(row);
        // The row is created without a parent; addRow() moves it into the section's panel, which
        // then owns it.
        section->addRow(row);
    }
    reset_ = new QPushButton(l10n.text(QStringLiteral("prefs.shortcuts_reset_all")));
    reset_->setObjectName(QStringLiteral("ShortcutsResetAll"));
    connect(reset_, &QPushButton::clicked, this, &PreferencesShortcutsView::resetAll);
    section->setFooter(reset_);
    layout->addWidget(section);
    layout->addStretch(1);
}

void PreferencesShortcutsView::resetAll() {
    // Goes through allCases() rather than the rows shown, so the reset doesn't depend on the list
    // built in the constructor.
    for (const ShortcutName& name : ShortcutName::allCases()) {
        registry_->reset({name});
    }
}
