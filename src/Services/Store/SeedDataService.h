#pragma once

#include "Models/ClipRecordSource.h"
#include "Models/RichTextFormat.h"
#include "Storage/Clips/ModelContainer.h"

#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DesktopEntryIndex;
class LinkMediaEnrichment;
class SettingsStore;

// The first-run sample data: an "Examples" space with five example clips and
// two history texts in the effective language. Runs once per installation;
// the setting hasSeededSampleData remembers it, and the store itself too (a
// store brought into a new home with fresh settings is not seeded again).
class SeedDataService {
public:
    struct ExampleSeedRecord {
        ClipRecordSource source;
        QString text;
        std::optional<QString> richText;
        std::optional<RichTextFormat> richTextFormat;
    };

    SeedDataService(std::shared_ptr<ModelContainer> modelContainer, bool finalizeExampleRecords);
    // The same over another settings store and language, and other installed
    // programs than the desktop's (tests).
    SeedDataService(std::shared_ptr<ModelContainer> modelContainer, bool finalizeExampleRecords,
                    SettingsStore& settings, std::function<QString()> effectiveLanguage,
                    DesktopEntryIndex* installedPrograms = nullptr);

    // The page fetcher that turns the example address into a link clip with its
    // title and preview; without one it becomes a link clip with the address only.
    void setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment) { m_enrichment = std::move(enrichment); }

    // Runs the whole seeding on a background thread. Without `force` it does
    // nothing when the data was seeded already. The result: every example clip
    // was inserted. Continue on the main thread with future.then(qApp, ...).
    QFuture<bool> seed(bool force) const;
    // The same, on the calling thread (never the main thread of a running UI).
    bool seedNow(bool force) const;

    // The two history texts of a language code, else the English ones.
    static QStringList historyTexts(const QString& languageCode);
    static const QHash<QString, QStringList>& historyTextsByLanguage();
    // The five example records, in their fixed order. The address, the prose
    // and the terminal sample are shown as copied in a browser, a text editor
    // and a terminal of this desktop: the first of each kind that is installed,
    // else the one of Debian's default desktop.
    static QList<ExampleSeedRecord> exampleRecords(DesktopEntryIndex& installedPrograms);
    // The Terminal sample (RTF) and its plain text.
    static const QString& terminalRTF();
    static QString terminalPlainText();
    // The characters of an RTF document, without its formatting; none when the
    // text is no RTF document.
    static std::optional<QString> plainTextFromRTF(const QString& rtf);

    static const QString exampleSpaceName;  // "Examples"
    static const QString exampleSpaceIcon;  // U+26F3

private:
    // The example space and the history texts, in one transaction that also
    // notes the sample data in the store. None when the store has it already
    // (unless `force`). Throws StoreError.
    std::optional<QUuid> createSeedShell(bool force) const;
    bool seedExampleRecords(const QUuid& spaceID) const;

    std::shared_ptr<ModelContainer> m_container;
    bool m_finalizeExampleRecords;
    SettingsStore& m_settings;
    std::function<QString()> m_effectiveLanguage;
    DesktopEntryIndex* m_installedPrograms;
    std::weak_ptr<LinkMediaEnrichment> m_enrichment;
};
