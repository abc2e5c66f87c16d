/*
 * Answers each question about a setting at the moment it is asked: a value stored by a setter
 * wins, then the environment variable, then a built-in default. Setters and getters share one
 * mutex-guarded state, so they can be called from different threads. Host names that are set or
 * read from the environment are trimmed and lower-cased, so callers can compare them directly with
 * lower-cased URL hosts.
 */
#include "Utils/Enrichment/EnrichmentSettings.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct State {
    QMutex mutex;
    QHash<QString, QString> hosts;
    // Empty until the setter is called, which leaves the decision to the environment. A stored
    // false still beats an environment value of 1.
    std::optional<bool> allowPrivate;
    QHash<QString, EnrichmentSettings::Endpoint> overrides;
};

State& state() {
    // Built on first use, and the language makes that first construction thread-safe, so the mutex
    // exists before anyone locks it.
    static State s;
    return s;
}

QString configured(const char* key, const char* envName, const char* fallback) {
    {
        QMutexLocker lock(&state().mutex);
        const auto found = state().hosts.constFind(QLatin1String(key));
        // An entry counts even when its text is empty, so a setter can blank a name. An empty or
        // whitespace-only environment value gives the fallback instead.
        if (found != state().hosts.constEnd()) {
            return *found;
        }
    }
    const QString env = qEnvironmentVariable(envName).trimmed().toLower();
    return env.isEmpty() ? QString::fromLatin1(fallback) : env;
}

void setHost(const char* key, const QString& value) {
    QMutexLocker lock(&state().mutex);
    state().hosts.insert(QLatin1String(key), value.trimmed().toLower());
}

}  // namespace

QString EnrichmentSettings::videoSiteDomain() {
    return configured("videoDomain", "PELU_VIDEO_SITE_DOMAIN", "youtube.com");
}
QString EnrichmentSettings::videoSiteWwwHost() { return QStringLiteral("www.") + videoSiteDomain(); }
QString EnrichmentSettings::videoSiteShortDomain() {
    return configured("videoShort", "PELU_VIDEO_SITE_SHORT_DOMAIN", "youtu.be");
}
QString EnrichmentSettings::videoSiteImageHost() {
    return configured("videoImage", "PELU_VIDEO_SITE_IMAGE_HOST", "i.ytimg.com");
}
QString EnrichmentSettings::socialLongHost() {
    return configured("socialLong", "PELU_SOCIAL_LONG_HOST", "twitter.com");
}
QString EnrichmentSettings::socialShortHost() {
    return configured("socialShort", "PELU_SOCIAL_SHORT_HOST", "x.com");
}
QString EnrichmentSettings::videoCdnDomain() {
    return configured("videoCdn", "PELU_VIDEO_CDN_DOMAIN", ".hdslb.com");
}

void EnrichmentSettings::setVideoSiteDomains(const QString& domain, const QString& shortDomain,
                                             const QString& imageHost) {
    setHost("videoDomain", domain);
    setHost("videoShort", shortDomain);
    setHost("videoImage", imageHost);
}

void EnrichmentSettings::setSocialHosts(const QString& longHost, const QString& shortHost) {
    setHost("socialLong", longHost);
    setHost("socialShort", shortHost);
}

bool EnrichmentSettings::allowsPrivateHosts() {
    {
        QMutexLocker lock(&state().mutex);
        if (state().allowPrivate) {
            return *state().allowPrivate;
        }
    }
    // Only the exact text "1" turns this on; "true" or "yes" leave it off.
    return qEnvironmentVariable("PELU_ENRICH_ALLOW_PRIVATE_HOSTS") == QLatin1String("1");
}

void EnrichmentSettings::setAllowsPrivateHosts(bool allow) {
    QMutexLocker lock(&state().mutex);
    state().allowPrivate = allow;
}

void EnrichmentSettings::setHostOverride(const QString& host, const QString& address, quint16 port) {
    QMutexLocker lock(&state().mutex);
    // The key is lower-cased here and in hostOverride(), so the lookup ignores case. A second call
    // for the same host replaces its endpoint.
    state().overrides.insert(host.toLower(), Endpoint{address, port});
}

void EnrichmentSettings::clearHostOverrides() {
    QMutexLocker lock(&state().mutex);
    state().overrides.clear();
}

std::optional<EnrichmentSettings::Endpoint> EnrichmentSettings::hostOverride(const QString& host) {
    QMutexLocker lock(&state().mutex);
    const auto found = state().overrides.constFind(host.toLower());
    if (found == state().overrides.constEnd()) {
        return std::nullopt;
    }
    // The endpoint is copied while the lock is held, so a later clearHostOverrides() cannot affect
    // the caller.
    return *found;
}
