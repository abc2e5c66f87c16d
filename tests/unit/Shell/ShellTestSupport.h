#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

#include <mutex>

// Collects the log lines written while it lives. Store workers and pooled jobs
// log from their own threads, and one may still be logging as the capture
// ends, so every line goes in under a lock.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    QList<Line> lines() const;
    bool contains(const QString& text) const;
    bool contains(QtMsgType type, const QString& text) const;
    int count(const QString& text) const;
    // Index of the first line that contains the text, -1 when none.
    int indexOf(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static std::mutex mutex_;
    static LogCapture* current_;
    QtMessageHandler previous_;
    QList<Line> lines_;
};
