#pragma once

#include "Base/ColorScheme.h"
#include "Views/Cards/ClipCardSnapshot.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The card's footer: the source application's icon (a generic application
// icon for a program that is not installed), the title, the relative date and
// the extra information on the date's line.
class CardFooterView {
public:
    void configureStaticContent(const std::optional<CardBottomSnapshot>& bottom);
    void updateRelativeDate(const std::optional<QDateTime>& date);

    bool isHidden() const { return m_hidden; }
    // The icon drawn: the source's own, else the generic one.
    const QImage& icon() const { return m_icon; }
    bool showsFallbackIcon() const { return m_showsFallbackIcon; }
    const QString& title() const { return m_title; }
    const QString& relativeDate() const { return m_relativeDate; }
    const QString& extraInfo() const { return m_extraInfo; }
    bool isExtraInfoHidden() const { return m_extraInfoHidden; }

    // Draws the footer into its frame (the card's bottom 50 points).
    void paint(QPainter& painter, const QRectF& frame, ColorScheme scheme) const;

private:
    bool m_hidden = true;
    QImage m_icon;
    bool m_showsFallbackIcon = true;
    QString m_title;
    QString m_relativeDate;
    QString m_extraInfo;
    bool m_extraInfoHidden = true;
};
