#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

// The result card of the actions panel: an upper-case title over a scrolling,
// selectable monospaced text, or the conversion's error message in red.
class TextPreviewCard : public QWidget {
    Q_OBJECT

public:
    explicit TextPreviewCard(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &text, const std::optional<QString> &errorText);

    QString title() const;
    QString displayedText() const;
    bool isShowingError() const { return showingError; }

private:
    QLabel *titleLabel;
    QScrollArea *scrollArea;
    QLabel *textLabel;
    bool showingError = false;
};
