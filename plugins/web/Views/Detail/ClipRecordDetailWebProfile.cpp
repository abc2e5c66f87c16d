/*
 * Keeps one web engine profile and one request guard per mode in a static table. The first call
 * for a mode builds and configures its pair; later calls return the same pointers, so pages of one
 * mode share the profile, its settings and the guard's count of refusals. Both accessors go
 * through entry(), so it does not matter which is called first.
 */
#include "Views/Detail/ClipRecordDetailWebProfile.h"

#include "Views/Detail/ClipRecordDetailHTMLSchemeHandler.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace ClipRecordDetailWebProfile {

namespace {

struct Entry {
    QWebEngineProfile* profile = nullptr;
    ClipRecordDetailWebRequestGuard* guard = nullptr;
};

Entry& entry(ClipRecordDetailWebRequestGuard::Mode mode) {
    static Entry entries[2];
    Entry& e = entries[mode == ClipRecordDetailWebRequestGuard::Mode::clipHTML ? 0 : 1];
    // The application object must exist by the first call: it becomes the parent that deletes the
    // profile, and the table's pointers are good only until then.
    if (!e.profile) {
        ClipRecordDetailHTMLSchemeHandler::registerScheme();
        e.profile = new QWebEngineProfile(qApp);  // no storage name: off the record
        // As a child of the profile, the guard goes away together with it.
        e.guard = new ClipRecordDetailWebRequestGuard(mode, e.profile);
        e.profile->setUrlRequestInterceptor(e.guard);
        e.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        e.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QObject::connect(e.profile, &QWebEngineProfile::downloadRequested, e.profile,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        QWebEngineSettings* settings = e.profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        if (mode == ClipRecordDetailWebRequestGuard::Mode::clipHTML) {
            // Script is switched off for clip HTML only, because live pages may need it. The
            // scheme handler is likewise installed on this profile alone, so a live link page
            // cannot load published clip pages.
            settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
            e.profile->installUrlSchemeHandler(ClipRecordDetailHTMLSchemeHandler::schemeName(),
                                               &ClipRecordDetailHTMLSchemeHandler::shared());
        }
    }
    return e;
}

}  // namespace

QWebEngineProfile* profile(ClipRecordDetailWebRequestGuard::Mode mode) { return entry(mode).profile; }
ClipRecordDetailWebRequestGuard* guard(ClipRecordDetailWebRequestGuard::Mode mode) { return entry(mode).guard; }

}  // namespace ClipRecordDetailWebProfile
