/*
 * Builds the address of a settings pane and keeps it beside the pane and anchor it came from. Each
 * factory ends in the one constructor, which does the joining and encoding. Those that return a
 * reference share one object built on the first call, the others build a new value each time.
 */
#include "PermissionFlow/SystemSettingsKit/SystemSettingsDestination.h"

namespace {
const QString kScheme = QStringLiteral("x-apple.systempreferences:");
const QString kPrivacyPane = QStringLiteral("com.apple.settings.PrivacySecurity.extension");
const QString kDisplaysPane = QStringLiteral("com.apple.Displays-Settings.extension");

// The characters a URL query keeps as they are (RFC 3986 unreserved,
// sub-delimiters, ":", "@", "/" and "?").
QString encodedForQuery(const QString& text) {
    // "a b#c" becomes "a%20b%23c", so an anchor cannot open a fragment. A "%" is encoded as well:
    // text that is already encoded would be encoded twice.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?"));
}
}  // namespace

SystemSettingsDestination::SystemSettingsDestination(const QString& pane, const std::optional<QString>& anchorText)
    : paneIdentifier(pane), anchor(anchorText) {
    QString text = kScheme + pane;
    if (anchorText) {
        const QString encoded = encodedForQuery(*anchorText);
        // An empty anchor adds no "?", so the address equals that of the bare pane, yet the anchor
        // field holds an empty string and the two destinations compare unequal.
        if (!encoded.isEmpty()) {
            text += QLatin1Char('?') + encoded;
        }
    }
    // Strict mode does not repair a malformed address: url is then invalid, while pane and anchor
    // stay set.
    url = QUrl(text, QUrl::StrictMode);
}

SystemSettingsDestination SystemSettingsDestination::privacy() {
    return SystemSettingsDestination(kPrivacyPane);
}

SystemSettingsDestination SystemSettingsDestination::privacy(const QString& anchorText) {
    return SystemSettingsDestination(kPrivacyPane, anchorText);
}

SystemSettingsDestination SystemSettingsDestination::privacy(PrivacySecurityAnchor anchorValue) {
    return privacy(PrivacySecurityAnchors::rawValue(anchorValue));
}

const SystemSettingsDestination& SystemSettingsDestination::wallpaper() {
    static const SystemSettingsDestination destination(QStringLiteral("com.apple.Wallpaper-Settings.extension"));
    return destination;
}

const SystemSettingsDestination& SystemSettingsDestination::displays() {
    static const SystemSettingsDestination destination(kDisplaysPane);
    return destination;
}

SystemSettingsDestination SystemSettingsDestination::displays(DisplaySettingsAnchor anchorValue) {
    return SystemSettingsDestination(kDisplaysPane, DisplaySettingsAnchors::rawValue(anchorValue));
}

const SystemSettingsDestination& SystemSettingsDestination::bluetooth() {
    static const SystemSettingsDestination destination(QStringLiteral("com.apple.BluetoothSettings"));
    return destination;
}

const SystemSettingsDestination& SystemSettingsDestination::loginItems() {
    static const SystemSettingsDestination destination(QStringLiteral("com.apple.LoginItems-Settings.extension"));
    return destination;
}

size_t qHash(const SystemSettingsDestination& destination, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, destination.url);
    // A missing field hashes like an empty string; that costs a collision at most, as operator==
    // still tells the two apart.
    seed = combine(seed, destination.paneIdentifier.value_or(QString()));
    seed = combine(seed, destination.anchor.value_or(QString()));
    return seed;
}
