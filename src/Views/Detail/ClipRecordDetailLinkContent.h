#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

// The live page of a link clip. Only http and https addresses are loaded;
// any other address (or none) shows the link placeholder.
class ClipRecordDetailLinkContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailLinkContent(const std::optional<QUrl>& url, QWidget* parent = nullptr);

    static bool isLoadable(const std::optional<QUrl>& url);
    QWidget* body() const { return body_; }

private:
    QWidget* body_;
};
