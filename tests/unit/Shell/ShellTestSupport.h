#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

// Collects the log lines written while it lives (and still passes them on).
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

    QList<Line> lines() const { return lines_; }
    bool contains(const QString& text) const;
    bool contains(QtMsgType type, const QString& text) const;
    int count(const QString& text) const;
    // Index of the first line that contains the text, -1 when none.
    int indexOf(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static LogCapture* current_;
    QtMessageHandler previous_;
    QList<Line> lines_;
};
