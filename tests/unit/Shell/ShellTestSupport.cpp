#include "ShellTestSupport.h"

#include <QMessageLogContext>

LogCapture* LogCapture::current_ = nullptr;

LogCapture::LogCapture() {
    current_ = this;
    previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current_) {
        current_->lines_.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
    }
}

bool LogCapture::contains(const QString& text) const { return indexOf(text) >= 0; }

bool LogCapture::contains(QtMsgType type, const QString& text) const {
    for (const Line& line : lines_) {
        if (line.type == type && line.message.contains(text)) {
            return true;
        }
    }
    return false;
}

int LogCapture::count(const QString& text) const {
    int n = 0;
    for (const Line& line : lines_) {
        n += line.message.contains(text) ? 1 : 0;
    }
    return n;
}

int LogCapture::indexOf(const QString& text) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].message.contains(text)) {
            return int(i);
        }
    }
    return -1;
}
