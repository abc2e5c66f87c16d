#pragma once

#include "Models/IconType.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// A user space (a tab of the spaces bar). Clips point to their space; a space
// holds no list of clips. Spaces are listed by sortOrder, then createdAt, ascending.
struct ClipSpace {
    QUuid id;
    QString name;
    QString icon;  // a symbol name or an emoji, by iconType
    IconType iconType = IconType::emoji;
    double sortOrder = 0;
    QDateTime createdAt;

    ClipSpace() = default;
    // Without a sortOrder the space sorts by its creation time: createdAt in
    // seconds since 2001-01-01 00:00:00 UTC.
    ClipSpace(QUuid id, QString name, QString icon, IconType iconType,
              std::optional<double> sortOrder = std::nullopt,
              QDateTime createdAt = QDateTime::currentDateTimeUtc());

    bool operator==(const ClipSpace&) const = default;
};

// What an emoji icon shows: its first grapheme (one emoji with its joiners,
// modifiers and selectors, a flag, a keycap). A stored icon may hold more
// text than that; the rest is neither read nor drawn. Only the first 64 code
// units are looked at, so the cost does not grow with the stored text; a
// first grapheme longer than that (a letter under scores of combining marks)
// is cut there.
QString emojiIconGrapheme(const QString& icon);
// The space as the interface reads it: an emoji icon cut to its first grapheme.
ClipSpace spaceAsShown(ClipSpace space);

// Seconds from 2001-01-01 00:00:00 UTC to the date (negative before it).
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// The fixed space of the history tab, never stored. Its name is the localised
// history name of the language in effect when it is first used.
const ClipSpace& historyClipSpace();
// 0FAEB5FB-7C0F-41F3-977B-F53C08972099
const QUuid& historyClipSpaceID();
