/*
 * Builds the addresses that the settings program is started with. The factories and overloads all
 * end in the one constructor, which joins scheme, pane and encoded anchor and parses the result
 * into a URL. Typed anchors are first turned into their text. Fixed destinations are built on
 * first use and returned by reference for the rest of the program, while those with an anchor are
 * made anew.
 */
#include "PermissionFlow/DesktopSettings/DesktopSettingsDestination.h"

namespace {
const QString kScheme = QStringLiteral("x-apple.systempreferences:");
const QString kPrivacyPane = QStringLiteral("com.apple.settings.PrivacySecurity.extension");
const QString kDisplaysPane = QStringLiteral("com.apple.Displays-Settings.extension");

// The characters a URL query keeps as they are (RFC 3986 unreserved,
// sub-delimiters, ":", "@", "/" and "?").
QString encodedForQuery(const QString& text) {
    // Everything else becomes UTF-8 percent escapes: "a b#c" gives "a%20b%23c". A "%" is escaped
    // as well, so text passed in must not be encoded already.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?"));
}
}  // namespace

DesktopSettingsDestination::DesktopSettingsDestination(const QString& pane, const std::optional<QString>& anchorText)
    : paneIdentifier(pane), anchor(anchorText) {
    QString text = kScheme + pane;
    if (anchorText) {
        const QString encoded = encodedForQuery(*anchorText);
        // An empty anchor adds no "?", so the address equals that of the bare pane, but the anchor
        // field still holds the empty text and the two destinations compare unequal.
        if (!encoded.isEmpty()) {
            text += QLatin1Char('?') + encoded;
        }
    }
    // The pane goes in unencoded; characters that strict parsing refuses leave the URL invalid
    // while paneIdentifier keeps the text.
    url = QUrl(text, QUrl::StrictMode);
}

DesktopSettingsDestination DesktopSettingsDestination::privacy() {
    return DesktopSettingsDestination(kPrivacyPane);
}

DesktopSettingsDestination DesktopSettingsDestination::privacy(const QString& anchorText) {
    return DesktopSettingsDestination(kPrivacyPane, anchorText);
}

DesktopSettingsDestination DesktopSettingsDestination::privacy(PrivacySecurityAnchor anchorValue) {
    return privacy(PrivacySecurityAnchors::rawValue(anchorValue));
}

const DesktopSettingsDestination& DesktopSettingsDestination::wallpaper() {
    static const DesktopSettingsDestination destination(QStringLiteral("com.apple.Wallpaper-Settings.extension"));
    return destination;
}

const DesktopSettingsDestination& DesktopSettingsDestination::displays() {
    static const DesktopSettingsDestination destination(kDisplaysPane);
    return destination;
}

DesktopSettingsDestination DesktopSettingsDestination::displays(DisplaySettingsAnchor anchorValue) {
    // For nightShiftSection the address ends in
    // "com.apple.Displays-Settings.extension?nightShiftSection".
    return DesktopSettingsDestination(kDisplaysPane, DisplaySettingsAnchors::rawValue(anchorValue));
}

const DesktopSettingsDestination& DesktopSettingsDestination::bluetooth() {
    static const DesktopSettingsDestination destination(QStringLiteral("com.apple.BluetoothSettings"));
    return destination;
}

const DesktopSettingsDestination& DesktopSettingsDestination::loginItems() {
    static const DesktopSettingsDestination destination(QStringLiteral("com.apple.LoginItems-Settings.extension"));
    return destination;
}

size_t qHash(const DesktopSettingsDestination& destination, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, destination.url);
    // An absent value and an empty one hash alike, which is allowed: equality still tells them
    // apart.
    seed = combine(seed, destination.paneIdentifier.value_or(QString()));
    seed = combine(seed, destination.anchor.value_or(QString()));
    return seed;
}
