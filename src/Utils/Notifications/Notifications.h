#pragma once

#include "Utils/Notifications/NotificationCenter.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// The typed in-process messages. Each type's name() is its notification name.
// Post with Notifications::post(Notifications::SelectNextSpace{}) and observe
// with Notifications::observe<Notifications::SelectNextSpace>(this, handler);
// both use the default centre, without a subject.
namespace Notifications {

// Messages that carry nothing: rebuilt from any notification of their name.
template <typename Self>
struct PayloadlessMessage {
    static std::optional<Self> makeMessage(const Notification&) { return Self{}; }
    static Notification makeNotification(const Self&, const QObject* object) {
        return Notification{Self::name(), object, {}};
    }
    bool operator==(const PayloadlessMessage&) const = default;
};

// The window manager hid the main panel.
struct MainWindowHidden : PayloadlessMessage<MainWindowHidden> {
    static QString name() { return QStringLiteral("MainWindowHidden"); }
};
// A click on the panel's background.
struct MainWindowClicked : PayloadlessMessage<MainWindowClicked> {
    static QString name() { return QStringLiteral("MainWindowClicked"); }
};
// The search box should give up the keyboard focus.
struct SearchBoxLostFocus : PayloadlessMessage<SearchBoxLostFocus> {
    static QString name() { return QStringLiteral("SearchBoxLostFocus"); }
};
// The search box should take the keyboard focus.
struct SearchBoxRequestFocus : PayloadlessMessage<SearchBoxRequestFocus> {
    static QString name() { return QStringLiteral("SearchBoxRequestFocus"); }
};
// The clip list should scroll to its top.
struct ClipRecordListScrollToTop : PayloadlessMessage<ClipRecordListScrollToTop> {
    static QString name() { return QStringLiteral("ClipRecordListScrollToTop"); }
};
struct SelectNextSpace : PayloadlessMessage<SelectNextSpace> {
    static QString name() { return QStringLiteral("SelectNextSpace"); }
};
struct SelectPreviousSpace : PayloadlessMessage<SelectPreviousSpace> {
    static QString name() { return QStringLiteral("SelectPreviousSpace"); }
};

// A video file's cover or metadata was stored. User information: "recordID"
// and "fileID" (QUuid, required), "thumbnail" (QByteArray) and
// "videoMetadata" (QString), each only when present.
struct VideoThumbnailUpdated {
    QUuid recordID;
    QUuid fileID;
    std::optional<QByteArray> thumbnail;
    std::optional<QString> videoMetadata;

    static QString name() { return QStringLiteral("VideoThumbnailUpdated"); }
    // None when "recordID" or "fileID" is missing or not a QUuid; a
    // "thumbnail" or "videoMetadata" of another type reads as absent.
    static std::optional<VideoThumbnailUpdated> makeMessage(const Notification& notification);
    // Also refreshes the process-wide video caches for fileID, so receivers
    // that read the caches find the new values.
    static Notification makeNotification(const VideoThumbnailUpdated& message, const QObject* object);

    bool operator==(const VideoThumbnailUpdated&) const = default;
};

// Typed post on the default centre.
template <typename M>
void post(const M& message, const QObject* subject = nullptr) {
    NotificationCenter::defaultCenter().post(message, subject);
}

// Typed observation on the default centre; the handler runs on `context`'s
// thread and the observation ends when the token is released.
template <typename M>
[[nodiscard]] NotificationObserverToken observe(QObject* context, std::function<void(const M&)> handler) {
    return NotificationCenter::defaultCenter().addObserver<M>(nullptr, context, std::move(handler));
}

}  // namespace Notifications
