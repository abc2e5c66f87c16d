/*
 * Gives Qt's own texts in the interface language by wrapping a catalogue that is replaced when
 * that language changes. The constructor connects reload() to languageChanged and calls it once.
 * reload() loads the new catalogue and swaps it in under the mutex that translate(), isEmpty() and
 * loadedLanguage() also take. Without a catalogue translate() returns a null string, and Qt goes
 * on to other translators or its source text.
 */
#include "Utils/Localization/L10nQtTranslator.h"

#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutexLocker>

PELU_LOGGING_CATEGORY(lcL10nQt, "l10n")

namespace {
// Our table codes as locales whose names Qt's catalogues carry ("zh" is
// shipped as qtbase_zh_CN).
QLocale catalogueLocale(const QString& language) {
    if (language == QLatin1String("zh")) {
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    }
    return QLocale(language);
}
}  // namespace

// A QObject cannot be copied, so the L10n is held by reference and one passed in must outlive this
// translator.
L10nQtTranslator::L10nQtTranslator(L10n* l10n, QString folder, QObject* parent)
    : QTranslator(parent),
      l10n_(l10n ? *l10n : L10n::shared()),
      folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : std::move(folder)) {
    connect(&l10n_, &L10n::languageChanged, this, &L10nQtTranslator::reload);
    reload();
}

L10nQtTranslator::~L10nQtTranslator() = default;

QString L10nQtTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                    int n) const {
    QMutexLocker lock(&mutex_);
    return catalogue_ ? catalogue_->translate(context, sourceText, disambiguation, n) : QString();
}

bool L10nQtTranslator::isEmpty() const {
    QMutexLocker lock(&mutex_);
    return !catalogue_ || catalogue_->isEmpty();
}

QString L10nQtTranslator::loadedLanguage() const {
    QMutexLocker lock(&mutex_);
    return loadedLanguage_;
}

void L10nQtTranslator::reload() {
    const QString language = l10n_.effectiveLanguage();
    if (language == wantedLanguage_) {
        return;
    }
    // Recorded before loading, so a catalogue that is not found is not searched for and logged
    // again until the language changes.
    wantedLanguage_ = language;
    std::unique_ptr<QTranslator> catalogue;
    // English is Qt's own language; a code without our tables shows our
    // English texts, so Qt's stay English too.
    if (language != QLatin1String("en") && L10n::strings().contains(language)) {
        catalogue = std::make_unique<QTranslator>();
        if (!catalogue->load(catalogueLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder_)) {
            qCWarning(lcL10nQt).noquote() << "⚠️ No Qt translation for " + language + " in " + folder_;
            catalogue.reset();
        }
    }
    {
        // The slow loading is done by now, so threads in translate() wait only for the swap.
        QMutexLocker lock(&mutex_);
        catalogue_ = std::move(catalogue);
        loadedLanguage_ = catalogue_ ? language : QString();
    }
    // Widgets redo Qt's texts (shortcut texts, standard buttons) on this event.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Posted, not sent: it is handled later from the event loop, and the queue takes ownership
        // of the event.
        QCoreApplication::postEvent(app, new QEvent(QEvent::LanguageChange));
    }
}
