#pragma once

#include <QAtomicInt>
#include <QWebEngineUrlRequestInterceptor>

// Decides which requests the detail popover's web views may make.
// Clip HTML is outside input: its page may load itself (our scheme) and data:
// addresses, nothing else (no remote, file: or other resources). A live link
// view loads http and https only.
class ClipRecordDetailWebRequestGuard : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    enum class Mode { clipHTML, liveLink };

    ClipRecordDetailWebRequestGuard(Mode mode, QObject* parent);

    static bool isAllowed(Mode mode, const QUrl& url);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Requests refused so far (any thread).
    int blockedCount() const { return blocked_.loadRelaxed(); }

private:
    Mode mode_;
    QAtomicInt blocked_;
};
