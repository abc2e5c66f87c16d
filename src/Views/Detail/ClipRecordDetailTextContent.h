#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ClipRecordDetailPlainTextView;

// A clip's plain text with line breaks normalised; "No content" in the
// placeholder form when nothing is left. Text from code editors and terminals
// is monospaced.
class ClipRecordDetailTextContent : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailTextContent(const QString& text, const std::optional<QString>& sourceAppId,
                                QWidget* parent = nullptr);

    static QString normalizedText(const QString& text);
    ClipRecordDetailPlainTextView* textView() const { return view_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply();

    QString text_;
    std::optional<QString> sourceAppId_;
    ClipRecordDetailPlainTextView* view_;
};
