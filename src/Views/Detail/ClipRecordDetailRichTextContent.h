#pragma once

#include "Models/ClipRecord.h"
#include "Utils/RichText/ClipRecordRichTextResolvedStyle.h"
#include "Utils/RichText/RichTextAttributedString.h"
#include "Base/ColorScheme.h"

#include <QWidget>

#include <optional>

class ClipRecordDetailCutNote;

// A rich-text clip as formatted text: HTML in its generated page, RTF in a
// text view, each over the background its style resolves to; a clip without
// usable rich text as plain text. A very long RTF text shows its beginning
// over a note saying it is cut; a large document is read on a worker thread,
// the area staying empty until it is read.
class ClipRecordDetailRichTextContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailRichTextContent(const ClipRecord& record, QWidget* parent = nullptr);
    ~ClipRecordDetailRichTextContent() override;

    struct HTMLPayload {
        QString html;
        ClipRecordRichTextResolvedStyle style;
    };
    static HTMLPayload htmlPayload(const ClipRecord& record);
    // The scheme handed to the bridges; none lets them follow the surroundings.
    static std::optional<ColorScheme> contentColorScheme(const ClipRecordRichTextResolvedStyle& style,
                                                         ColorScheme environment);

    // The RTF text as shown: parsed, fonts resolved, cut to its shown
    // beginning (TextExcerpt). Nothing when it does not parse. Runs on any thread.
    struct RTFPayload {
        RichTextAttributedString shown;
        ClipRecordRichTextResolvedStyle style;
        bool isCut = false;
    };
    static std::optional<RTFPayload> rtfPayload(const QString& rtf, bool isMonospaced);
    // Documents longer than this are read on a worker thread.
    static constexpr qsizetype readOnThreadAbove = 256 * 1024;

    QWidget* body() const { return body_; }
    ClipRecordDetailCutNote* cutNote() const { return note_; }
    // Whether a large document is still being read.
    bool isReading() const { return reading_; }

Q_SIGNALS:
    void readFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showBody(QWidget* body);
    void showRTF(const RTFPayload& payload, ColorScheme environment);
    QWidget* plainBody(const ClipRecord& record);

    std::optional<QColor> background_;
    QWidget* body_ = nullptr;
    ClipRecordDetailCutNote* note_ = nullptr;
    bool reading_ = false;
    bool sourceIsCut_ = false;  // the clip was read with only the beginning of its texts
};
