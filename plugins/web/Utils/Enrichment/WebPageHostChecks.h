#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The addresses one off-screen page may reach, judged as link fetches judge
// every hop (PublicHostGuard::check): http and https only, and only hosts
// whose every address is public, names resolved first. The web engine asks
// on the GUI thread, where no name may be resolved: a name not judged yet is
// refused for the moment and judged on a thread of the checks' own, and
// `judged` then tells the GUI thread. A verdict holds for the life of the page.
class WebPageHostChecks : public QObject {
    Q_OBJECT

public:
    enum class Answer { allowed, refused, notYetKnown };

    explicit WebPageHostChecks(QObject* parent = nullptr);

    // What can be told without resolving a name: addresses of other schemes
    // that stay inside the page (data:, blob:, about:) are allowed, other
    // schemes, private literal addresses in any spelling and private name
    // shapes are refused, public literal addresses are allowed; a name is
    // not yet known.
    static Answer answerWithoutResolving(const QUrl& url);

    // Answers at once, never resolving. A name not judged yet is not yet
    // known, and its check starts (once per name). Any thread.
    Answer answer(const QUrl& url);

    // Judges the URL's host now, resolving its name on the calling thread
    // (never the GUI thread), and remembers the verdict.
    bool judgeNow(const QUrl& url);

    // Names whose check has not finished.
    int pendingCount() const;

Q_SIGNALS:
    // On the GUI thread (the checks' thread), once per name.
    void judged(const QString& host, bool allowed);

private:
    void record(const QString& host, bool allowed);

    mutable QMutex mutex_;
    QHash<QString, std::optional<bool>> verdicts_;  // lower-case host; none while its check runs
};
