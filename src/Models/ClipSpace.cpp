/*
 * Converts dates to and from seconds since 2001, and uses that number as a space's default place
 * in the list. Emoji icons are trimmed on a copy of the space, so the caller's object keeps its
 * full text. The history space and its id are each built on first use and then shared.
 */
#include "Models/ClipSpace.h"

#include "Utils/Localization/L10n.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 referenceDateMSecs = 978307200000LL;  // 2001-01-01T00:00:00Z
}

double secondsSinceReferenceDate(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds) {
    // Rounds to the nearest millisecond; a bare cast would lose one whenever the product lands
    // just below a whole number.
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecs + static_cast<qint64>(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

// The sortOrder member is declared before createdAt, so the date is read here before it is moved
// away.
ClipSpace::ClipSpace(QUuid id, QString name, QString icon, IconType iconType,
                     std::optional<double> sortOrder, QDateTime createdAt)
    : id(id), name(std::move(name)), icon(std::move(icon)), iconType(iconType),
      sortOrder(sortOrder ? *sortOrder : secondsSinceReferenceDate(createdAt)),
      createdAt(std::move(createdAt)) {}

QString emojiIconGrapheme(const QString& icon) {
    constexpr qsizetype window = 64;
    qsizetype length = std::min(icon.size(), window);
    // With 70 units and a high surrogate at index 63, the window shrinks to 63. An empty icon
    // skips the at() call.
    if (length < icon.size() && icon.at(length - 1).isHighSurrogate()) {
        --length;  // never split a surrogate pair
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, icon.constData(), length);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? icon.left(end) : QString();
}

ClipSpace spaceAsShown(ClipSpace space) {
    if (space.iconType == IconType::emoji) {
        space.icon = emojiIconGrapheme(space.icon);
    }
    return space;
}

const QUuid& historyClipSpaceID() {
    static const QUuid id(QStringLiteral("0faeb5fb-7c0f-41f3-977b-f53c08972099"));
    return id;
}

const ClipSpace& historyClipSpace() {
    // Built once, thread-safely; the platform's distant past (0001-01-01 in the
    // Julian calendar) is -63114076800 s from the reference date.
    static const ClipSpace space(historyClipSpaceID(), L10n::shared().text(QStringLiteral("general.history_space_name")),
                                 QStringLiteral("clock.arrow.trianglehead.counterclockwise.rotate.90"),
                                 IconType::symbol, std::nullopt, dateFromReferenceSeconds(-63114076800.0));
    return space;
}
