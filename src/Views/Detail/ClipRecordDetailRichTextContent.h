#pragma once

#include "Models/ClipRecord.h"
#include "Utils/RichText/ClipRecordRichTextResolvedStyle.h"
#include "Utils/Color/ColorScheme.h"

#include <QWidget>

#include <optional>

// A rich-text clip as formatted text: HTML in its generated page, RTF in a
// text view, each over the background its style resolves to; a clip without
// usable rich text as plain text.
class ClipRecordDetailRichTextContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailRichTextContent(const ClipRecord& record, QWidget* parent = nullptr);

    struct HTMLPayload {
        QString html;
        ClipRecordRichTextResolvedStyle style;
    };
    static HTMLPayload htmlPayload(const ClipRecord& record);
    // The scheme handed to the bridges; none lets them follow the surroundings.
    static std::optional<ColorScheme> contentColorScheme(const ClipRecordRichTextResolvedStyle& style,
                                                         ColorScheme environment);

    QWidget* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> background_;
    QWidget* body_ = nullptr;
};
