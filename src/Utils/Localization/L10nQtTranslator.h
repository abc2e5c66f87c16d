#pragma once

#include <QMutex>
#include <QString>
#include <QTranslator>

#include <memory>

class L10n;

// Qt's own texts (key names such as "Ctrl", which German desktops call
// "Strg", and the texts of Qt's standard dialogs and context menus) in the
// interface language: Qt's translation catalogue "qtbase_<language>.qm" from
// Qt's translations folder, for the languages that have our own tables.
// Follows every change of the interface language. Install it once with
// QCoreApplication::installTranslator; install translators that must win over
// it (KeyNameTranslator) after it.
class L10nQtTranslator : public QTranslator {
    Q_OBJECT
public:
    // Uses L10n::shared() unless another L10n is given; `folder` defaults to
    // QLibraryInfo::TranslationsPath.
    explicit L10nQtTranslator(L10n* l10n = nullptr, QString folder = {}, QObject* parent = nullptr);
    ~L10nQtTranslator() override;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // The language whose catalogue is loaded; empty when none is (English,
    // a language without our tables, or a missing catalogue).
    QString loadedLanguage() const;

    // Loads the catalogue of L10n's effective language; tells the
    // application's windows to look Qt's texts up again when it changed.
    void reload();

private:
    L10n& l10n_;
    QString folder_;
    mutable QMutex mutex_;
    std::unique_ptr<QTranslator> catalogue_;
    QString loadedLanguage_;
    QString wantedLanguage_;
};
