#pragma once

#include <QUrl>
#include <QWebEngineView>

class ClipRecordDetailWebPage;

// The live page behind a link clip, on an off-the-record profile. Each
// address is loaded once for the life of the view; updates with the same
// address never reload.
class ClipRecordDetailURLWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit ClipRecordDetailURLWebView(QWidget* parent = nullptr);

    void update(const QUrl& url);
    const QUrl& loadedURL() const { return loadedURL_; }
    int loadCount() const { return loadCount_; }

private:
    ClipRecordDetailWebPage* page_;
    QUrl loadedURL_;
    int loadCount_ = 0;
};
