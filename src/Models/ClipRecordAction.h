#pragma once

#include "Models/ClipRecordType.h"
#include "Models/ColorFormat.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One offered conversion of a clip: its dotted id ("text.uppercase", "color.rgb"),
// English title, lower-case search keywords, converted text, the kind of clip the
// text becomes when saved and whether the conversion succeeded.
struct ClipRecordAction {
    QString id;
    QString title;
    QStringList keywords;
    QString output;
    ClipRecordType outputType = ClipRecordType::text;
    std::optional<ColorFormat> colorFormat;
    bool isOutputValid = true;
    std::optional<QString> outputError;

    // Rank of the action for a whole query (lower is better); nothing when some word
    // of the query matches none of its fields. An empty query scores 0.
    std::optional<int> matchScore(QStringView query) const;

    // What Save and Paste stores for this action.
    struct SavedContent {
        ClipRecordType type = ClipRecordType::text;
        QString text;                      // the output, in its own notation
        std::optional<QString> color;      // colour clips: the stored rgba colour text
        std::optional<ColorFormat> colorFormat;
    };
    // Text outputs are stored as text clips; colour outputs as colour clips whose text
    // is the output and whose colour text is the rgba form every reader accepts (hex
    // when the action names no notation). Nothing for other kinds or invalid outputs.
    std::optional<SavedContent> savedContent() const;

    bool operator==(const ClipRecordAction &) const = default;
};

size_t qHash(const ClipRecordAction &action, size_t seed = 0);

// Case- and accent-insensitive form of a text for containment tests: canonical
// decomposition, combining marks dropped, case folded.
QString foldedForSearch(QStringView text);
