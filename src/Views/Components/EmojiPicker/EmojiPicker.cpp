/*
 * Loads a JSON table of emoji keywords, inverts it into a keyword index and searches that index
 * off the calling thread. The index is touched only by jobs on a single-threaded queue, so it
 * needs no lock; an atomic flag tells other threads whether it is loaded. A search job loads the
 * index first if necessary, runs search() and posts the result to the application object.
 * buildIndex(), the term splitters and search() itself use no index state and work on what they
 * are given.
 */
#include "Views/Components/EmojiPicker/EmojiPicker.h"

#include "Base/Logging.h"
#include "Base/QueuedCall.h"
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <optional>

PELU_LOGGING_CATEGORY(lcEmojiPicker, "emojipicker")

namespace {

// Touched only on the load queue.
struct IndexState {
    // Set only after a complete load; while it is empty, the next job tries to load again.
    std::optional<QHash<QString, QStringList>> emojiToKeywords;
    EmojiPicker::Index keywordToEmojis;
    QString path = QStringLiteral(":/emoji/EmojiKeywords.json");
};

IndexState& indexState() {
    static IndexState instance;
    return instance;
}

std::atomic<bool>& loaded() {
    static std::atomic<bool> flag{false};
    return flag;
}

// The serial queue: one thread, jobs in the order they were queued. The
// application owns it, so its thread has finished before the process ends
// (a job still running then would read what exit already destroyed).
// Used from the main thread.
QThreadPool& loadQueue() {
    // The pool dies with the application object. QPointer then turns null, so a later application
    // in the same process gets a new pool instead of a dangling pointer.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(Constants::appId() + QStringLiteral(".emojipicker.load"));
        pool->setMaxThreadCount(1);
        // A negative timeout keeps the idle thread alive between searches.
        pool->setExpiryTimeout(-1);
    }
    return *pool;
}

// Combining marks count as part of a word; otherwise scripts that write vowels or accents as
// separate marks would be cut apart inside a word.
bool isTermCharacter(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(c);
    }
}

// Runs on the load queue. The file is accepted whole or not at all: one bad value returns before
// the state is changed, so searches find nothing rather than part of the data.
void loadKeywordsIfNeededSync() {
    IndexState& s = indexState();
    if (s.emojiToKeywords) {
        return;
    }
    QFile file(s.path);
    if (!file.exists()) {
        qCWarning(lcEmojiPicker) << "🧩 EmojiPicker: 未找到 EmojiKeywords.json";
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcEmojiPicker).noquote() << "🧩 EmojiPicker: 载入失败: " + file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCCritical(lcEmojiPicker).noquote()
            << "🧩 EmojiPicker: 载入失败: " +
                   (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        return;
    }
    QHash<QString, QStringList> map;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray()) {
            qCCritical(lcEmojiPicker).noquote() << "🧩 EmojiPicker: 载入失败: the value of " + it.key() +
                                                       " is not an array";
            return;
        }
        QStringList words;
        for (const QJsonValue& word : it.value().toArray()) {
            if (!word.isString()) {
                qCCritical(lcEmojiPicker).noquote() << "🧩 EmojiPicker: 载入失败: a keyword of " + it.key() +
                                                           " is not a string";
                return;
            }
            words.append(word.toString());
        }
        map.insert(it.key(), words);
    }
    // The index is built before the map is moved away, and the flag is set last, once both parts
    // are in place.
    s.keywordToEmojis = EmojiPicker::buildIndex(map);
    s.emojiToKeywords = std::move(map);
    loaded() = true;
    qCInfo(lcEmojiPicker).noquote() << QStringLiteral("🧩 EmojiPicker: 载入关键词完成，共 %1 个表情")
                                           .arg(s.emojiToKeywords->size());
}

}  // namespace

EmojiPicker::Index EmojiPicker::buildIndex(const QHash<QString, QStringList>& emojiToKeywords) {
    // Holds positions in the list rather than pointers, because appending can move the entries in
    // memory.
    QHash<QString, qsizetype> positions;
    Index index;
    // Emoji in table order, so an index built twice from the same file is the same.
    QStringList emojis = emojiToKeywords.keys();
    std::sort(emojis.begin(), emojis.end(), [](const QString& a, const QString& b) {
        const int ia = EmojiCategoryItem::tableIndex(a);
        const int ib = EmojiCategoryItem::tableIndex(b);
        if (ia != ib) return unsigned(ia) < unsigned(ib);  // absent (-1) last
        return a < b;
    });
    for (const QString& emoji : emojis) {
        for (const QString& raw : emojiToKeywords.value(emoji)) {
            const QString keyword = raw.trimmed().toLower();
            if (keyword.isEmpty()) {
                continue;
            }
            auto it = positions.constFind(keyword);
            if (it == positions.constEnd()) {
                it = positions.insert(keyword, index.size());
                index.append({keyword, keywordTerms(keyword), {}});
            }
            Entry& entry = index[*it];
            // Two raw keywords can become the same after trimming and lower-casing, such as "Cat"
            // and " cat"; the emoji is still listed once.
            if (!entry.emojis.contains(emoji)) {
                entry.emojis.append(emoji);
            }
        }
    }
    return index;
}

// Cuts at everything that is not a letter, number or mark: "thumbs-up" becomes "thumbs" and "up".
// Working on whole code points keeps surrogate pairs together. Case is left alone; buildIndex()
// passes text already in lower case.
QStringList EmojiPicker::keywordTerms(const QString& keyword) {
    QStringList terms;
    QString current;
    for (char32_t c : QStringView(keyword).toUcs4()) {
        if (isTermCharacter(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            terms.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty()) {
        terms.append(current);
    }
    return terms;
}

QStringList EmojiPicker::queryTerms(const QString& text) {
    // Any Unicode white space separates words: CJK input methods type the
    // ideographic space (U+3000), and a pasted query may hold no-break spaces.
    QStringList words;
    QString current;
    for (char32_t c : QStringView(text).toUcs4()) {
        if (QChar::isSpace(c)) {
            if (!current.isEmpty()) words.append(current.toLower());
            current.clear();
        } else {
            current += QString::fromUcs4(&c, 1);
        }
    }
    // The last word has no space after it to close it. Lower case matches the form buildIndex()
    // stores.
    if (!current.isEmpty()) words.append(current.toLower());
    return words;
}

// An emoji must match every word. Each word takes whole-term matches if the index has any, and
// only otherwise prefixes: with the terms "cat" and "category", "cat" finds just the first, while
// "ca" finds both.
QStringList EmojiPicker::search(const Index& index, const QString& text) {
    const QStringList words = queryTerms(text);
    if (words.isEmpty()) {
        return {};
    }
    // Unset means no word has been handled yet, which differs from an empty set: the first word
    // fills it and later words narrow it.
    std::optional<QSet<QString>> result;
    for (const QString& word : words) {
        QSet<QString> exact;
        for (const Entry& entry : index) {
            if (entry.terms.contains(word)) {
                for (const QString& emoji : entry.emojis) exact.insert(emoji);
            }
        }
        QSet<QString> matches = exact;
        if (exact.isEmpty()) {
            for (const Entry& entry : index) {
                const bool prefix = std::any_of(entry.terms.begin(), entry.terms.end(),
                                                [&](const QString& term) { return term.startsWith(word); });
                if (prefix) {
                    for (const QString& emoji : entry.emojis) matches.insert(emoji);
                }
            }
        }
        result = result ? result->intersect(matches) : matches;
        if (result->isEmpty()) {
            return {};
        }
    }
    QStringList sorted(result->begin(), result->end());
    // A hash set has no stable order, so the comparison has to settle every pair. Emoji outside
    // the table share category 8 and index -1, and their text decides.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int ca = EmojiCategoryItem::categoryOrder(a);
        const int cb = EmojiCategoryItem::categoryOrder(b);
        if (ca != cb) return ca < cb;
        const int ia = EmojiCategoryItem::tableIndex(a);
        const int ib = EmojiCategoryItem::tableIndex(b);
        if (ia != ib) return ia < ib;
        return a < b;
    });
    return sorted;
}

void EmojiPicker::preloadKeywordsIfNeeded() {
    // A stale false here only queues a job that finds the data loaded and returns.
    if (loaded()) {
        return;
    }
    loadQueue().start([] { loadKeywordsIfNeededSync(); });
}

void EmojiPicker::searchAsync(const QString& keyword, std::function<void(const QStringList&)> completion) {
    const QString text = keyword.trimmed();
    if (text.isEmpty()) {
        // Blank text is answered at once, before the function returns, while other results arrive
        // later. The answer to an earlier search can therefore come after this one, and the caller
        // has to tell them apart.
        if (completion) completion({});
        return;
    }
    loadQueue().start([text, completion = std::move(completion)] {
        loadKeywordsIfNeededSync();
        // After a failed load the index is empty, so the completion still runs, with no results.
        const QStringList result = search(indexState().keywordToEmojis, text);
        if (QCoreApplication* app = QCoreApplication::instance(); app && completion) {
            QueuedCall::post(app, [completion, result] { completion(result); });
        }
    });
}

void EmojiPicker::setKeywordsFileForTesting(const QString& path) {
    // The change runs as a job because the state belongs to the queue. The reset comes first,
    // since it also puts back the default path. Waiting lets earlier jobs finish and ensures the
    // new path is in force on return; the file itself is read by the next preload or search.
    loadQueue().start([path] {
        indexState() = IndexState{};
        indexState().path = path;
        loaded() = false;
    });
    loadQueue().waitForDone();
}

bool EmojiPicker::isLoaded() { return loaded(); }
