#pragma once

#include <QString>
#include <optional>

// Configuration of link enrichment: the host names of the sites handled
// specially, and the network policy of automatic fetches. Host names come from
// the environment (PELU_VIDEO_SITE_DOMAIN, PELU_VIDEO_SITE_SHORT_DOMAIN,
// PELU_VIDEO_SITE_IMAGE_HOST, PELU_SOCIAL_LONG_HOST, PELU_SOCIAL_SHORT_HOST,
// PELU_VIDEO_CDN_DOMAIN) with the public sites as defaults; setters override
// both for the life of the process.
class EnrichmentSettings {
public:
    static QString videoSiteDomain();       // main domain, e.g. youtube.com
    static QString videoSiteWwwHost();      // "www." + main domain
    static QString videoSiteShortDomain();  // short-link domain
    static QString videoSiteImageHost();    // host of the cover images
    static QString socialLongHost();
    static QString socialShortHost();
    static QString videoCdnDomain();  // image CDN of the video-sharing site, with leading dot

    static void setVideoSiteDomains(const QString& domain, const QString& shortDomain,
                                    const QString& imageHost);
    static void setSocialHosts(const QString& longHost, const QString& shortHost);

    // Automatic fetches refuse loopback, link-local, private-range, single-label
    // and .local hosts unless this is on (off by default; environment
    // PELU_ENRICH_ALLOW_PRIVATE_HOSTS=1 turns it on).
    static bool allowsPrivateHosts();
    static void setAllowsPrivateHosts(bool allow);

    // Sends requests for `host` (any port) to the given address (a literal
    // such as "127.0.0.1") and port instead of resolving it; the request keeps
    // its host name for the Host header and the certificate check. Used to
    // serve named sites locally.
    static void setHostOverride(const QString& host, const QString& address, quint16 port);
    static void clearHostOverrides();
    struct Endpoint {
        QString address;
        quint16 port = 0;
    };
    static std::optional<Endpoint> hostOverride(const QString& host);
};
