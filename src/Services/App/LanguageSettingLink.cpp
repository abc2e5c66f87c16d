#include "Services/App/LanguageSettingLink.h"

#include "Storage/Settings/SettingsKeys.h"

#include <QCoreApplication>

namespace {

QString storedLanguage(const SettingsStore& store) {
    return store.stringValue(SettingsKeys::appLanguage).value_or(QStringLiteral("system"));
}

}  // namespace

std::unique_ptr<L10n> LanguageSettingLink::makeL10n(SettingsStore& store,
                                                    L10n::PreferredLanguages preferredLanguages) {
    const QString stored = storedLanguage(store);
    const QString language = L10n::normalizedLanguage(stored);
    if (language != stored) {
        store.setStringValue(SettingsKeys::appLanguage, language);
    }
    auto l10n = std::make_unique<L10n>(language, std::move(preferredLanguages));
    new LanguageSettingLink(*l10n, store);
    return l10n;
}

LanguageSettingLink::LanguageSettingLink(L10n& l10n, SettingsStore& store)
    : QObject(&l10n), l10n_(l10n), store_(store) {
    // Stored at once, on the thread that assigns.
    connect(&l10n_, &L10n::languageAssigned, this,
            [this](const QString& language) { store_.setStringValue(SettingsKeys::appLanguage, language); },
            Qt::DirectConnection);
    // The store is read again on delivery: deliveries of our own writes may
    // arrive after a newer assignment and must not undo it.
    observation_ = store_.observeString(SettingsKeys::appLanguage, this, [this](const std::optional<QString>&) {
        l10n_.followStoredLanguage(storedLanguage(store_));
    });
}

LanguageSettingLink::~LanguageSettingLink() { observation_.remove(); }

L10n& L10n::shared() {
    static L10n* instance = [] {
        L10n* l10n = LanguageSettingLink::makeL10n(SettingsStore::shared()).release();  // lives for the whole process
        // Whoever touches it first, it belongs to the main thread like the views observing it.
        if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() != l10n->thread()) {
            l10n->moveToThread(app->thread());
        }
        return l10n;
    }();
    return *instance;
}
