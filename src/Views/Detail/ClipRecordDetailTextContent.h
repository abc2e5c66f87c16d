#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ClipRecordDetailCutNote;
class ClipRecordDetailPlainTextView;

// A clip's plain text with line breaks normalised; "No content" in the
// placeholder form when nothing is left. Text from code editors and terminals
// is monospaced. A very long text shows its beginning over a note saying it
// is cut (TextExcerpt); the clip itself keeps all of it.
class ClipRecordDetailTextContent : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailTextContent(const QString& text, const std::optional<QString>& sourceAppId,
                                QWidget* parent = nullptr);

    static QString normalizedText(const QString& text);
    ClipRecordDetailPlainTextView* textView() const { return view_; }
    ClipRecordDetailCutNote* cutNote() const { return note_; }
    // Whether only the beginning of the text is shown.
    bool isCut() const { return isCut_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();

    QString text_;
    std::optional<QString> sourceAppId_;
    ClipRecordDetailPlainTextView* view_;
    ClipRecordDetailCutNote* note_;
    bool isCut_ = false;
};
