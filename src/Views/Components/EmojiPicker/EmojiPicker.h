#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The keyword index behind the emoji picker's search: loads
// "EmojiKeywords.json" (emoji -> keywords), inverts it into keyword -> emoji
// and answers searches on one serial background queue. Loading and searching
// never run on the main thread; results come back on the main thread, in the
// picker's section order.
class EmojiPicker {
public:
    // One normalised keyword (trimmed, lower case), its terms and the emoji
    // that carry it, each once.
    struct Entry {
        QString keyword;
        QStringList terms;
        QStringList emojis;
    };
    using Index = QList<Entry>;

    // Schedules the load on the queue unless the index is loaded.
    static void preloadKeywordsIfNeeded();
    // Calls `completion` with the matching emoji: at once, on the calling
    // thread, with nothing for a keyword that is empty after trimming;
    // otherwise later on the main thread. Searches complete in the order they
    // were started.
    static void searchAsync(const QString& keyword, std::function<void(const QStringList&)> completion);

    // The pieces, exposed for tests.
    static Index buildIndex(const QHash<QString, QStringList>& emojiToKeywords);
    // The keyword split at every character that is not a letter, mark or number.
    static QStringList keywordTerms(const QString& keyword);
    // The query split at every Unicode white space character, lower case,
    // without empty pieces.
    static QStringList queryTerms(const QString& text);
    // Every whitespace-separated query word must match: a keyword term equal
    // to the word, or, only when no term equals it, a term that begins with
    // it. Sorted by section, then by position in the picker's table.
    static QStringList search(const Index& index, const QString& text);

    // Points the loader at another file and forgets the loaded index (tests).
    static void setKeywordsFileForTesting(const QString& path);
    static bool isLoaded();
};
