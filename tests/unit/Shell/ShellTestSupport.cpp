/*
 * Routes Qt's log output into a LogCapture for as long as the object lives, then puts the earlier
 * handler back. Qt calls a plain function with no object, so the static handler finds its target
 * through current_, and one static mutex guards both that pointer and the stored lines. The search
 * methods go through lines(), which copies the list under the lock, so they scan without blocking
 * threads that log.
 */
#include "ShellTestSupport.h"

#include <QMessageLogContext>

std::mutex LogCapture::mutex_;
LogCapture* LogCapture::current_ = nullptr;

LogCapture::LogCapture() {
    const std::lock_guard<std::mutex> lock(mutex_);
    current_ = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    const std::lock_guard<std::mutex> lock(mutex_);
    qInstallMessageHandler(previous_);
    current_ = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A call that waited on the lock while the destructor ran finds null here, and its message is
    // dropped.
    if (current_) {
        current_->lines_.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
    }
}

QList<LogCapture::Line> LogCapture::lines() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const QString& text) const { return indexOf(text) >= 0; }

bool LogCapture::contains(QtMsgType type, const QString& text) const {
    for (const Line& line : lines()) {
        if (line.type == type && line.message.contains(text)) {
            return true;
        }
    }
    return false;
}

int LogCapture::count(const QString& text) const {
    int n = 0;
    for (const Line& line : lines()) {
        n += line.message.contains(text) ? 1 : 0;
    }
    return n;
}

int LogCapture::indexOf(const QString& text) const {
    const QList<Line> all = lines();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].message.contains(text)) {
            return int(i);
        }
    }
    return -1;
}
