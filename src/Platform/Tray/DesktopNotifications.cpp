/*
 * Builds a Notify call for the session bus and sends it without waiting for a reply. A picture
 * travels as raw pixels in the hints.
 */
#include "Platform/Tray/DesktopNotifications.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotifications {

namespace {
// Normal urgency: a low one is kept out of sight by some servers.
constexpr uchar kNormalUrgency = 1;

// The "image-data" hint: width, height, row stride, alpha, bits per sample,
// channels and the RGBA bytes.
QDBusArgument imageData(const QImage& image) {
    // RGBA8888 fixes the byte order in memory on every machine. A 32 by 32 image gives a stride of
    // 128 and 4096 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << int(rgba.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), qsizetype(rgba.sizeInBytes()));
    argument.endStructure();
    return argument;
}
}  // namespace

bool show(const QString& applicationName, const QString& title, const QString& message, const QString& iconName,
          const QImage& image, int lifetimeMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QVariantMap hints;
    // The uchar type matters: it is marshalled as a D-Bus byte, where a plain int would become a
    // 32-bit integer.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kNormalUrgency));
    if (!image.isNull()) {
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(imageData(image)));
    }
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The order and exact types form the call's signature, hence the casts. The 0 asks for a new
    // notification rather than replacing one, and the icon name is left empty when a picture is
    // sent.
    notify << applicationName << uint(0) << (image.isNull() ? iconName : QString()) << title << message
           << QStringList() << hints << qint32(lifetimeMs);
    return bus.send(notify);
}

}  // namespace DesktopNotifications
