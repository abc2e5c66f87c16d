#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

// The result card of the actions panel: an upper-case title over a scrolling,
// selectable monospaced text, or the conversion's error message in red. A long
// result shows its beginning, with a line saying so under the card.
class TextPreviewCard : public QWidget {
    Q_OBJECT

public:
    explicit TextPreviewCard(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &text, const std::optional<QString> &errorText);

    QString title() const;
    QString displayedText() const;
    bool isShowingError() const { return showingError; }
    // Whether only the beginning of the text is shown.
    bool isCut() const;

    // A label lays out all it holds at once: the preview holds at most this much.
    static constexpr qsizetype maxShownLength = 20000;

private:
    QLabel *titleLabel;
    QScrollArea *scrollArea;
    QLabel *textLabel;
    QLabel *cutLabel;
    bool showingError = false;
};
