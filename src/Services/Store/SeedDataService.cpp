/*
 * Fills a store with sample clips in two stages. createSeedShell() writes the space, the history
 * texts and the store's own note in one transaction; seedExampleRecords() then sends the example
 * clips one by one through the ordinary storage services, waiting for each step. seedNow() joins
 * the two and sets the settings flag between them, so a run cut short in the second stage is not
 * repeated. A process-wide stop is asked for before and between the steps. The upper half of the
 * code holds the sample texts and picks an installed program as the source of each one.
 */
#include "Services/Store/SeedDataService.h"

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ClipSpaceTable.h"
#include "Storage/Settings/SettingsStore.h"
#include "Storage/Clips/StoreContext.h"
#include "Utils/Color/ColorUtils.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Utils/RichText/RtfReader.h"

#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcSeed, "seed-data-service")

const QString SeedDataService::exampleSpaceName = QStringLiteral("Examples");
const QString SeedDataService::exampleSpaceIcon = QStringLiteral("\u26F3");

namespace {

// The parts contain umlauts and East Asian characters, so both are decoded as UTF-8 before they
// are joined by an empty line.
QString paragraphs(const char* first, const char* second) {
    return QString::fromUtf8(first) + QStringLiteral("\n\n") + QString::fromUtf8(second);
}

// Example 4: a long prose text of several paragraphs.
const char* const proseExample =
    "On Keeping Things Within Reach\n\n"
    "Every working day is made of small pieces. A sentence from a letter, a number from a spreadsheet, an address "
    "from a message, a line of code from an old project: we copy them from one place and carry them to another, "
    "and most of the time we do not think about the carrying at all.\n\n"
    "The trouble begins when the carrying fails. The piece we copied an hour ago has been replaced by the piece we "
    "copied a minute ago, and the first one is gone. We go back, search again, open the same document twice, and "
    "wonder why something so simple should cost so much attention.\n\n"
    "A good tool removes that cost quietly. It remembers what we copied, in the order we copied it, and hands it "
    "back the moment we ask. It does not ask us to file anything, to name anything or to decide in advance what "
    "will matter later. It simply keeps.\n\n"
    "Keeping is not the same as hoarding. A history that grows without end becomes a drawer nobody opens. So the "
    "tool lets old things go on a schedule we choose, a day, a week, a month or a year, and it keeps for good only "
    "what we have deliberately set aside.\n\n"
    "Setting things aside is what spaces are for. A space is a small shelf with a name and an icon: the colours of "
    "a brand, the replies we send every week, the commands we always forget. Putting a clip on a shelf takes one "
    "gesture, and clearing the history never touches the shelves.\n\n"
    "Different things deserve different pictures. A colour should look like a colour, a link should show the page "
    "it points to, an image should show itself, and a file should tell us its name and its size. When we can see "
    "what we copied, we find it faster than when we have to read it.\n\n"
    "Finding is the other half of keeping. A few letters typed into a search field should be enough to bring back "
    "the line we need, whether it came from a browser, a terminal or a note written long ago.\n\n"
    "And when we have found it, putting it where it belongs should be a single key press. The tool steps aside, "
    "the application we were working in comes back to the front, and the text appears where the cursor was, as "
    "if we had typed it ourselves.\n\n"
    "None of this is remarkable on its own. Together, it gives back a little of the attention that small tasks "
    "take from us every day, and lets us spend it on the work that actually matters.";

// The Terminal sample: an RTF document of a terminal capability check.
const char* const terminalSampleRTF = R"RTF({\rtf1\ansi\ansicpg936\deff0\uc1
{\fonttbl\f0\fnil\fcharset0 Menlo-Bold;\f1\fnil\fcharset0 Menlo-Regular;\f2\fnil\fcharset0 Menlo-Italic;}
{\colortbl;\red255\green255\blue255;\red0\green0\blue0;\red202\green51\blue35;\red57\green192\blue38;\red170\green171\blue37;\red86\green32\blue244;\red219\green39\blue218;\red56\green185\blue199;\red199\green199\blue199;\red116\green116\blue116;\red255\green255\blue255;}
\pard\tx560\tx1120\tx1680\tx2240\pardirnatural\partightenfactor0
\f0\b\fs22 \cf2 Colors:\par
\f1\b0 \cf3 \u9632?\cf2  RED  \cf4 \u9632?\cf2  GREEN  \cf5 \u9632?\cf2  YELLOW  \cf6 \u9632?\cf2  BLUE\par
\cf7 \u9632?\cf2  MAGENTA  \cf8 \u9632?\cf2  CYAN  \cf9 \u9632?\cf2  WHITE\par
\par
\f0\b Text Styles:\par
\f0\b Bold\f1\b0   \cf10 Dim\cf2   \f2\i Italic\f1\i0   \ul Underline\ulnone   \cf11\cb2 Reverse\cf2\cb1 \par
\par
\f0\b Unicode:\par
\f1\b0 \u9733? \u9734? \u10003? \u10007? \u8592? \u8593? \u8594? \u8595?\par
\u9617?\u9618?\u9619?\u9608?\par
\u9484?\u9472?\u9472?\u9488? \u9474?  \u9474? \u9492?\u9472?\u9472?\u9496?\par
\u-10179?\u-8576? \u-10180?\u-8311? \u-10179?\u-9029? \u-10180?\u-8440?\par
\par
\f0\b Gradient:\par
\f1\b0 \cf3 \u9632?\cf5 \u9632?\cf4 \u9632?\cf8 \u9632?\cf6 \u9632?\cf7 \u9632?\cf2 \par
\par
\f0\b Cursor Control:\par
\f1\b0 Loading...\par
\par
\f0\b Terminal Info:\par
\f1\b0 Width: 80 columns\par
Height: 24 rows\par
\par
\f0\b Progress Bar:\par
\f1\b0 \cf4 [\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9608?\u9617?\u9617?]\cf2  100%\par
\par
\f0\b Terminal capabilities look good.\par
})RTF";

// The programs the samples may be shown as copied from, by desktop-file id,
// the one of Debian's default desktop first, and the name shown while none
// of them is installed. Code editors, whose text shows in a monospaced font,
// are left out of the text editors: the prose sample reads as prose.
const QStringList browsers{QStringLiteral("firefox-esr"), QStringLiteral("firefox"), QStringLiteral("chromium"),
                           QStringLiteral("org.gnome.Epiphany"), QStringLiteral("org.kde.falkon")};
const QStringList textEditors{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("org.gnome.gedit"),
                              QStringLiteral("org.kde.kwrite"), QStringLiteral("org.xfce.mousepad"),
                              QStringLiteral("pluma"), QStringLiteral("xed"), QStringLiteral("l3afpad")};
const QStringList terminals{QStringLiteral("org.gnome.Terminal"), QStringLiteral("org.kde.konsole"),
                            QStringLiteral("xfce4-terminal"), QStringLiteral("lxterminal"),
                            QStringLiteral("mate-terminal"), QStringLiteral("debian-xterm")};

// The first installed program of the list, under its desktop entry's name;
// else the first of the list, whose cards show the generic application icon.
ClipRecordSource sampleSource(const QStringList& desktopIds, const QString& nameWhenAbsent,
                              const QList<DesktopEntryIndex::Entry>& installed) {
    // The wanted ids form the outer loop, so their order decides and not the order of the
    // installed entries: with chromium and firefox installed but not firefox-esr, the browser list
    // gives firefox.
    for (const QString& id : desktopIds) {
        for (const DesktopEntryIndex::Entry& entry : installed) {
            if (entry.id == id) {
                return {entry.name, id};
            }
        }
    }
    // Here the name does not come from a desktop entry, so nameWhenAbsent has to suit the first id
    // of the list. The list must not be empty, as first() needs an element.
    return {nameWhenAbsent, desktopIds.first()};
}

}  // namespace

// MARK: - Texts

const QHash<QString, QStringList>& SeedDataService::historyTextsByLanguage() {
    // The default activation shortcut of this platform is Super+Shift+V.
    static const QHash<QString, QStringList> texts{
        {QStringLiteral("en"),
         {paragraphs("Keep anything you've copied within reach.",
                     "Press Super+Shift+V to open Pelu, choose an item, then press Return or double-click to paste "
                     "it into any app."),
          paragraphs("Use the right-click menu or drag an item to add it to a Space.",
                     "When you clear History, items in Spaces are not affected.")}},
        {QStringLiteral("de"),
         {paragraphs("Greife jederzeit auf alles zu, was du kopiert hast.",
                     "Drücke Super+Shift+V, um Pelu zu öffnen, wähle einen Eintrag aus und drücke Return oder "
                     "doppelklicke, um ihn in eine beliebige App einzufügen."),
          paragraphs("Über das Kontextmenü oder per Drag & Drop fügst du Einträge einem Space hinzu.",
                     "Beim Löschen des Verlaufs bleiben Einträge in Spaces erhalten.")}},
        {QStringLiteral("ja"),
         {paragraphs("コピーした内容は、いつでも取り出せます。",
                     "Super+Shift+V で Pelu を開き、項目を選んで Return キーまたはダブルクリックで任意のアプリに貼り付けられます。"),
          paragraphs("右クリックメニューまたはドラッグで、項目を Space に追加できます。",
                     "履歴を消去しても、Space 内の項目は影響を受けません。")}},
        {QStringLiteral("ko"),
         {paragraphs("복사한 모든 내용을 언제든 다시 꺼내 쓸 수 있어요.",
                     "Super+Shift+V를 눌러 Pelu를 열고, 항목을 선택한 뒤 Return 키를 누르거나 더블 클릭하면 어느 앱에든 "
                     "붙여넣을 수 있어요."),
          paragraphs("오른쪽 클릭 메뉴나 드래그로 항목을 Space에 추가하세요.",
                     "기록을 지워도 Space에 있는 항목은 영향을 받지 않아요.")}},
        {QStringLiteral("zh"),
         {paragraphs("随时取用你复制过的任何内容。",
                     "按下 Super+Shift+V 唤出 Pelu，选择记录，回车或鼠标双击粘贴到任意应用。"),
          paragraphs("右键菜单或拖拽，将记录加入空间。", "清除历史时，空间中的记录不受影响。")}},
    };
    return texts;
}

// The code must match a key exactly: "de" gives the German texts, while "fr" or "de_AT" falls back
// to English. The "en" entry must therefore stay in the table, or an unknown language would get an
// empty list and no history clips.
QStringList SeedDataService::historyTexts(const QString& languageCode) {
    const auto& table = historyTextsByLanguage();
    if (auto found = table.find(languageCode); found != table.end()) return *found;
    return table.value(QStringLiteral("en"));
}

const QString& SeedDataService::terminalRTF() {
    static const QString rtf = QString::fromUtf8(terminalSampleRTF);
    return rtf;
}

// Only line breaks at the two ends are cut, including the Unicode line separator, paragraph
// separator and next-line characters; spaces and the empty lines between the sections stay. For
// "\nab\n" begin stops at 1 and end at 3, which leaves "ab". A text of nothing but line breaks
// ends with begin equal to end and gives an empty string.
QString SeedDataService::terminalPlainText() {
    const std::optional<QString> text = plainTextFromRTF(terminalRTF());
    // A failed read still yields a text, so the terminal example has something to insert and to
    // show.
    if (!text) return QStringLiteral("Terminal RTF");
    qsizetype begin = 0;
    qsizetype end = text->size();
    const auto isNewline = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085);
    };
    while (begin < end && isNewline(text->at(begin))) ++begin;
    while (end > begin && isNewline(text->at(end - 1))) --end;
    return text->mid(begin, end - begin);
}

std::optional<QString> SeedDataService::plainTextFromRTF(const QString& rtf) {
    const std::optional<RtfReader::Result> read = RtfReader::read(rtf);
    // A failed read is kept apart from a document that has no characters, which gives an empty
    // string instead.
    if (!read) return std::nullopt;
    return read->string.text();
}

QList<SeedDataService::ExampleSeedRecord> SeedDataService::exampleRecords(DesktopEntryIndex& installedPrograms) {
    // The entries are fetched once and shared by the three lookups, so all sources are chosen from
    // the same list.
    const QList<DesktopEntryIndex::Entry> installed = installedPrograms.entries();
    const ClipRecordSource textEdit = sampleSource(textEditors, QStringLiteral("Text Editor"), installed);
    const ClipRecordSource terminal = sampleSource(terminals, QStringLiteral("Terminal"), installed);
    const ClipRecordSource browser = sampleSource(browsers, QStringLiteral("Firefox ESR"), installed);
    QString address = Constants::websiteURL().toString();
    // An empty website address or one without https gives way to a fixed one, so this example
    // starts with https in every case.
    if (!address.startsWith(QLatin1String("https://"))) address = QStringLiteral("https://www.bramblewick.com/pelu");
    // Both colours and the address are plain strings at this point; seedExampleRecords() tries to
    // convert them after they are inserted. Only the terminal example brings rich text and its
    // format, and those two fields should be set together.
    return {
        {ClipRecordSource::pelu(), QStringLiteral("#0000FF"), std::nullopt, std::nullopt},
        {ClipRecordSource::pelu(), QStringLiteral("#FE4B07"), std::nullopt, std::nullopt},
        {browser, address, std::nullopt, std::nullopt},
        {textEdit, QString::fromUtf8(proseExample), std::nullopt, std::nullopt},
        {terminal, terminalPlainText(), terminalRTF(), RichTextFormat::rtf},
    };
}

// MARK: - Seeding

SeedDataService::SeedDataService(std::shared_ptr<ModelContainer> modelContainer, bool finalizeExampleRecords)
    : SeedDataService(std::move(modelContainer), finalizeExampleRecords, SettingsStore::shared(),
                      [] { return L10n::shared().effectiveLanguage(); }) {}

// The settings and the program index are held by reference and by pointer and are not owned. They
// have to outlive this object and also the copy of it that seed() hands to a background thread.
SeedDataService::SeedDataService(std::shared_ptr<ModelContainer> modelContainer, bool finalizeExampleRecords,
                                 SettingsStore& settings, std::function<QString()> effectiveLanguage,
                                 DesktopEntryIndex* installedPrograms)
    : m_container(std::move(modelContainer)), m_finalizeExampleRecords(finalizeExampleRecords), m_settings(settings),
      m_effectiveLanguage(std::move(effectiveLanguage)),
      m_installedPrograms(installedPrograms ? installedPrograms : &DesktopEntryIndex::shared()) {}

QFuture<bool> SeedDataService::seed(bool force) const {
    // The task works on its own copy, so the service may be destroyed while seeding runs. The copy
    // shares the container and keeps only a weak hold on the enrichment; an enrichment set later
    // on this object does not reach a run already started.
    const SeedDataService copy = *this;
    return QtConcurrent::run([copy, force] { return copy.seedNow(force); });
}

bool SeedDataService::seedNow(bool force) const {
    // A quick way out before the store is opened. The binding test is the one inside the
    // transaction of createSeedShell(); `force` passes over both.
    if (!force && m_settings.value(SettingsKeys::hasSeededSampleData)) {
        qCInfo(lcSeed) << "🧪 Seed skipped: already seeded";
        return false;
    }
    // A stop at this point leaves the setting untouched and the store unwritten, so the next start
    // can still seed.
    if (ClipRecordBackgroundJobs::stopped()) return false;
    std::optional<QUuid> spaceID;
    // When the store fails, the setting stays unset and a later run tries again. Only StoreError
    // is handled here.
    try {
        spaceID = createSeedShell(force);
    } catch (const StoreError& error) {
        qCCritical(lcSeed).noquote() << "❌ Failed to seed data:" << error.message();
        return false;
    }
    if (!spaceID) {
        // New settings over a store that has had its sample data (copied into
        // a new home, say): the settings learn it, nothing is written.
        m_settings.setValue(SettingsKeys::hasSeededSampleData, true);
        qCInfo(lcSeed) << "🧪 Seed skipped: the store has its sample data already";
        return false;
    }
    // Remember the seeding as soon as its first transaction is in: a quit or a
    // slow page fetch during the example clips must not lead to a second run.
    m_settings.setValue(SettingsKeys::hasSeededSampleData, true);
    const bool allInserted = seedExampleRecords(*spaceID);
    // Asked again because seedExampleRecords() can leave its loop early and still return true. A
    // stop that comes just after the last clip gives false as well.
    if (ClipRecordBackgroundJobs::stopped()) {
        qCInfo(lcSeed) << "🧪 Pelu is stopping: the remaining example clips are left out";
        return false;
    }
    qCInfo(lcSeed) << "🧪 示例数据已创建";
    // False here means that at least one example was not inserted. The setting is already true, so
    // a later run without `force` does not fill the gap.
    return allInserted;
}

std::optional<QUuid> SeedDataService::createSeedShell(bool force) const {
    std::unique_ptr<StoreDatabase> db = m_container->openConnection(StoreDatabase::Mode::ReadWrite);
    StoreContext context(*db);
    const QDateTime created = QDateTime::currentDateTimeUtc();
    // The space is built before the transaction so that its id is still at hand for the return
    // value once the lambda has ended.
    const ClipSpace space(QUuid::createUuid(), exampleSpaceName, exampleSpaceIcon, IconType::emoji, std::nullopt,
                          created);
    const QStringList texts = historyTexts(m_effectiveLanguage());
    // Carries the finding out of the lambda, whose own return only ends its work early. The caller
    // can so tell "already there" (no value) from a failure (an exception).
    bool seeded = false;
    context.transaction([&] {
        // Asked inside the transaction that notes it: two runs never both seed.
        if (!force && ModelContainer::hasSampleData(context.db())) {
            seeded = true;
            return;
        }
        ModelContainer::noteSampleData(context.db());
        ClipSpaceTable::insert(context.db(), space);
        context.changed(space.id);
        const QDateTime base = QDateTime::currentDateTimeUtc();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            ClipRecord record = ClipRecord::create(ClipRecordType::text);
            record.text = texts[i];
            record.textCount = userPerceivedCharacterCount(texts[i]);
            // Each text is dated one second before the one ahead of it: the first at base, the
            // second at base minus 1 s. Sorted newest first, they keep the order of the table,
            // which equal times would not ensure.
            record.createdAt = base.addSecs(-i);
            record.lastPasteAt = record.createdAt;
            record.sourceApp = ClipRecordSource::pelu().name;
            record.sourceAppId = ClipRecordSource::pelu().appId;
            ClipRecordTable::insert(context.db(), record);
            context.changed(record.id);
        }
    });
    if (seeded) return std::nullopt;
    return space.id;
}

// The two services have separate workers, so nothing orders a job of one against a job of the
// other. Waiting for every future here makes sure that a clip is inserted and converted before it
// is moved into the space. It also means that this must not run on the main thread of a running
// UI.
bool SeedDataService::seedExampleRecords(const QUuid& spaceID) const {
    const auto clips = ClipRecordStorageService::create(m_container);
    clips->setLinkMediaEnrichment(m_enrichment);
    ClipSpaceStorageService spaces(m_container);
    QList<ExampleSeedRecord> records = exampleRecords(*m_installedPrograms);
    // The fixed order of exampleRecords() ends here: the examples are inserted in a different
    // random order from run to run, so nothing after this line may rely on a position.
    std::shuffle(records.begin(), records.end(), *QRandomGenerator::system());
    bool allInserted = true;
    // A stop ends the seeding between two steps: the process waits for no
    // more of it than the step under way.
    const auto stopping = [] { return ClipRecordBackgroundJobs::stopped(); };
    // With five records i runs from 4 down to 0. The index is signed, so an empty list starts at
    // -1 and the body is skipped.
    for (qsizetype i = records.size() - 1; i >= 0 && !stopping(); --i) {
        const ExampleSeedRecord& example = records[i];
        const std::optional<QUuid> id = clips->addText(example.source, example.text, true).result();
        // One failed insert does not end the seeding: the remaining examples are still tried, and
        // only the result records the loss.
        if (!id) {
            allInserted = false;
            continue;
        }
        if (m_finalizeExampleRecords) {
            // The conversions are tried in the order colour, link, rich text, and the first to
            // report success ends the chain. For "#FE4B07" a successful colour update skips the
            // other two; if it returned false, the link attempt would follow. Each attempt asks
            // for a stop first, since a single one may take long.
            bool converted = false;
            if (const auto color = ColorUtils::stringToColor(example.text); color && !stopping()) {
                converted = clips->updateRecordToColor(*id, color->toRGBAString()).result();
            }
            // The page fetch of the example address is awaited here.
            if (!converted && !stopping()) converted = clips->convertRecordToLinkIfNeeded(*id, example.text).result();
            if (!converted && !stopping()) {
                // The result is not needed, as no further conversion follows. The call is waited
                // for all the same, so that the move below comes after it.
                clips->convertRecordToRichTextIfNeeded(*id, example.richText, example.richTextFormat).result();
            }
        }
        // A stop here leaves the clip in the store but outside the example space.
        if (stopping()) break;
        // The move reports no outcome: a failure is only logged by the service, and allInserted
        // stays true.
        spaces.moveRecordToSpace(*id, spaceID).waitForFinished();
    }
    return allInserted;
}
