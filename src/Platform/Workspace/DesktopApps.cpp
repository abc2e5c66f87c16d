/*
 * Launches the default application for a URI and finds the name of the one that would open a file
 * or scheme, through GLib's GIO. The library is loaded at run time, so the program also starts
 * where it is missing. The first call to any function here resolves the entry points into one
 * shared table, and each function checks its loaded flag before using a pointer from it. What GIO
 * allocates is given back through GLib's own free functions.
 */
#include "Platform/Workspace/DesktopApps.h"

#include "Base/Logging.h"

#include <QLibrary>

PELU_LOGGING_CATEGORY(lcDesktopApps, "desktop-apps")

namespace {

// The head of GLib's GError, which is all we read of it.
struct GioError {
    // The fields must keep GError's order and types, since GLib allocates the struct and message
    // is read straight from it.
    quint32 domain;
    int code;
    char* message;
};
using AppInfo = void;

// libgio-2.0.so.0's entry points that we use, resolved once.
struct Gio {
    // A gboolean is an int.
    int (*launchDefault)(const char*, void*, GioError**) = nullptr;
    void (*errorFree)(GioError*) = nullptr;
    void (*freeMemory)(void*) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    char* (*contentTypeGuess)(const char*, const unsigned char*, size_t, int*) = nullptr;
    AppInfo* (*defaultForType)(const char*, int) = nullptr;
    AppInfo* (*defaultForUriScheme)(const char*) = nullptr;
    const char* (*displayName)(AppInfo*) = nullptr;
    const char* (*name)(AppInfo*) = nullptr;
    const char* (*id)(AppInfo*) = nullptr;
    void* (*launchContextNew)() = nullptr;
    void (*launchContextSetenv)(void*, const char*, const char*) = nullptr;
    bool loaded = false;

    Gio() {
        // Version 0 asks for the runtime library libgio-2.0.so.0 and not the unversioned name,
        // which usually comes only with development packages.
        QLibrary library(QStringLiteral("gio-2.0"), 0);
        if (!library.load()) {
            qCWarning(lcDesktopApps).noquote() << "⚠️ libgio unavailable:" << library.errorString();
            return;
        }
        launchDefault = reinterpret_cast<int (*)(const char*, void*, GioError**)>(
            library.resolve("g_app_info_launch_default_for_uri"));
        // This one, g_free and g_object_unref belong to libglib and libgobject; they are found
        // through libgio because it depends on both.
        errorFree = reinterpret_cast<void (*)(GioError*)>(library.resolve("g_error_free"));
        freeMemory = reinterpret_cast<void (*)(void*)>(library.resolve("g_free"));
        objectUnref = reinterpret_cast<void (*)(void*)>(library.resolve("g_object_unref"));
        contentTypeGuess = reinterpret_cast<char* (*)(const char*, const unsigned char*, size_t, int*)>(
            library.resolve("g_content_type_guess"));
        defaultForType = reinterpret_cast<AppInfo* (*)(const char*, int)>(
            library.resolve("g_app_info_get_default_for_type"));
        defaultForUriScheme = reinterpret_cast<AppInfo* (*)(const char*)>(
            library.resolve("g_app_info_get_default_for_uri_scheme"));
        displayName = reinterpret_cast<const char* (*)(AppInfo*)>(library.resolve("g_app_info_get_display_name"));
        name = reinterpret_cast<const char* (*)(AppInfo*)>(library.resolve("g_app_info_get_name"));
        id = reinterpret_cast<const char* (*)(AppInfo*)>(library.resolve("g_app_info_get_id"));
        launchContextNew = reinterpret_cast<void* (*)()>(library.resolve("g_app_launch_context_new"));
        launchContextSetenv = reinterpret_cast<void (*)(void*, const char*, const char*)>(
            library.resolve("g_app_launch_context_setenv"));
        // All or nothing: one missing function leaves loaded false, so callers need to test only
        // this flag and no single pointer.
        loaded = launchDefault && errorFree && freeMemory && objectUnref && contentTypeGuess && defaultForType &&
                 defaultForUriScheme && displayName && name && id && launchContextNew && launchContextSetenv;
        if (!loaded) {
            qCWarning(lcDesktopApps) << "⚠️ libgio lacks the default-application functions";
        }
        // The library stays loaded for the life of the process.
    }
};

const Gio& gio() {
    // Built on first use, once even with several threads calling; a failed load is not tried
    // again.
    static const Gio shared;
    return shared;
}

// Takes over the caller's reference to info and releases it, so info must not be used afterwards.
// Null, meaning no default application, gives an empty name.
QString applicationName(const Gio& g, AppInfo* info) {
    if (!info) {
        return QString();
    }
    QString result = QString::fromUtf8(g.displayName(info));
    if (result.isEmpty()) {
        result = QString::fromUtf8(g.name(info));
    }
    if (result.isEmpty()) {
        // No name in the entry: its desktop-file id without ".desktop".
        result = QString::fromUtf8(g.id(info));
        result.remove(QStringLiteral(".desktop"));
    }
    // Only now: the strings returned above belong to info, and result holds its own copy of them.
    g.objectUnref(info);
    return result;
}

}  // namespace

namespace DesktopApps {

bool isAvailable() {
    // The first call loads the library.
    return gio().loaded;
}

// Returns whether GIO reported a launch. The error pointer may be null, and the text it points to
// is left alone when nothing fails.
bool launchDefault(const QByteArray& uri, QString* error, const QString& startupId) {
    const Gio& g = gio();
    if (!g.loaded) {
        if (error) {
            *error = QStringLiteral("libgio is not available");
        }
        return false;
    }
    // A plain launch context adds nothing of its own to the environment it
    // starts the application with.
    void* context = nullptr;
    // Without a startup id the context stays null, which GIO accepts.
    if (!startupId.isEmpty()) {
        context = g.launchContextNew();
        g.launchContextSetenv(context, "DESKTOP_STARTUP_ID", startupId.toUtf8().constData());
    }
    GioError* failure = nullptr;
    const bool launched = g.launchDefault(uri.constData(), context, &failure) != 0;
    if (context) {
        g.objectUnref(context);
    }
    // The failure is freed even when the caller wants no text, as GIO hands its ownership over.
    if (failure) {
        if (error) {
            *error = QString::fromUtf8(failure->message);
        }
        g.errorFree(failure);
    }
    return launched;
}

QString defaultNameForFile(const QByteArray& localPath) {
    const Gio& g = gio();
    if (!g.loaded) {
        return QString();
    }
    int uncertain = 0;
    // With no data passed, the guess rests on the name alone and the file is not opened: notes.txt
    // gives text/plain whether or not it exists. How certain the guess is makes no difference
    // here.
    char* type = g.contentTypeGuess(localPath.constData(), nullptr, 0, &uncertain);
    if (!type) {
        return QString();
    }
    // The 0 also admits applications that take only local paths and not URIs.
    AppInfo* info = g.defaultForType(type, 0);
    // The type string is ours to free, but only after the lookup has used it.
    g.freeMemory(type);
    return applicationName(g, info);
}

QString defaultNameForScheme(const QByteArray& scheme) {
    const Gio& g = gio();
    if (!g.loaded) {
        return QString();
    }
    // The scheme goes in without its colon, as in mailto. The returned reference passes straight
    // to applicationName(), which releases it.
    return applicationName(g, g.defaultForUriScheme(scheme.constData()));
}

}  // namespace DesktopApps
