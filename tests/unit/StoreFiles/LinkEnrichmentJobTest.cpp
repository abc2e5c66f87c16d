#include "StoreFilesFixture.h"

#include "Storage/Files/LinkFaviconFileStorage.h"

#include <QSet>

namespace {

using storefilestest::StoreFilesTest;

class LinkEnrichmentJobTest : public StoreFilesTest {
protected:
    QUuid addLink(const QString& url) {
        // Waits for the capture itself, not for the enrichment it sets off. A text not recognised
        // as a link fails the test here and not in a later wait.
        const auto result = store.clips->addCapturedText(store.source, url, std::nullopt, std::nullopt).result();
        EXPECT_TRUE(result && result->contentType == ClipRecordType::link) << url.toStdString();
        return result ? result->recordID : QUuid();
    }
    bool waitForEnrichment(const QUuid& id) {
        return pelutest::waitUntil(
            [&] {
                // A record that is missing counts as not yet enriched, so waiting for a deleted
                // clip ends in false after 20 seconds.
                const auto record = store.queries.record(id);
                return record && record->renderRevisionValue() >= 1;
            },
            std::chrono::seconds(20));
    }
    static QByteArray favicon() {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::darkCyan);
        return storefilestest::encoded(icon, "png");
    }
};

TEST_F(LinkEnrichmentJobTest, ThreeAtOnceTheRestInTheOrderCopied) {
    // Held before the first link is added, so that the first three jobs stay in their fetch and
    // the other two have to wait.
    enrichment->holdCalls();
    QList<QUuid> ids;
    QStringList urls;
    for (int i = 0; i < 5; ++i) {
        urls.append(QStringLiteral("https://example.com/page%1").arg(i));
        ids.append(addLink(urls.last()));
    }
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->inFlight() == 3; }));
    // Gives a fourth job time to show itself; without the pause, one that started wrongly could go
    // unseen.
    QThread::msleep(50);
    EXPECT_EQ(enrichment->calls().size(), 3);
    EXPECT_EQ(store.clips->activeLinkEnrichmentCount().result(), 3);
    EXPECT_EQ(store.clips->pendingLinkEnrichmentCount().result(), 2);

    // Let the held calls go one at a time: every job makes two (fetch, web
    // view); the fourth link starts when a job has ended, the fifth after the next.
    const auto progress = [&] {
        // Calls made plus links finished. A released job either makes its next call or ends, so
        // the sum rises in both cases, while either number alone could stand still.
        qsizetype done = 0;
        for (const QUuid& id : ids) {
            const auto record = store.queries.record(id);
            if (record && record->renderRevisionValue() >= 1) ++done;
        }
        return enrichment->calls().size() + done;
    };
    // Five jobs with two calls each make ten calls. The 40 steps only keep a stuck job from
    // looping for ever.
    for (int step = 0; step < 40 && enrichment->calls().size() < 10; ++step) {
        // Taken before the release, or a quick job could move on unnoticed and the wait below
        // would never see a rise.
        const qsizetype before = progress();
        enrichment->releaseOne();
        // Wait until the released job made its next call or ended, and every
        // running job is held again in a call.
        pelutest::waitUntil([&] {
            return progress() > before &&
                   enrichment->inFlight() == store.clips->activeLinkEnrichmentCount().result();
        });
        EXPECT_LE(enrichment->inFlight(), 3);
    }
    // The loop stops once the tenth call has been made, which may still be held; this lets the
    // last jobs end.
    enrichment->openAll();
    for (const QUuid& id : ids) ASSERT_TRUE(waitForEnrichment(id));
    // Exactly 3: the limit was reached and never passed.
    EXPECT_EQ(enrichment->mostInFlight(), 3);
    // Polled, because a job may still count as active for a moment after its record was updated.
    EXPECT_TRUE(pelutest::waitUntil([&] { return store.clips->activeLinkEnrichmentCount().result() == 0; }));
    EXPECT_EQ(store.clips->pendingLinkEnrichmentCount().result(), 0);

    QStringList httpOrder;
    for (const QString& call : enrichment->calls()) {
        // Calls are noted as "http:" or "web:" followed by the address; cutting 5 characters
        // leaves the address.
        if (call.startsWith(QLatin1String("http:"))) httpOrder.append(call.mid(5));
    }
    ASSERT_EQ(httpOrder.size(), 5);
    // The first three start together; the waiting two follow in the order copied.
    EXPECT_EQ(QSet<QString>(httpOrder.begin(), httpOrder.begin() + 3),
              QSet<QString>(urls.begin(), urls.begin() + 3));
    EXPECT_EQ(httpOrder.mid(3), urls.mid(3));
}

TEST_F(LinkEnrichmentJobTest, TheWebViewRunsOnlyWhenTheFetchIsNotEnough) {
    const QString blank = QStringLiteral("https://blank.example/");
    const QString titled = QStringLiteral("https://titled.example/");
    // A title of spaces counts as none, and that is what brings in the web view.
    enrichment->httpPages[blank].title = QStringLiteral("   ");
    enrichment->httpPages[blank].favicon = favicon();
    enrichment->webViewPages[blank].title = QStringLiteral("From the web view");
    // No favicon is given for this page, yet the web view stays out: a missing favicon alone is no
    // reason to ask it.
    enrichment->httpPages[titled].title = QStringLiteral("Plain title");
    const QUuid blankId = addLink(blank);
    const QUuid titledId = addLink(titled);
    ASSERT_TRUE(waitForEnrichment(blankId));
    ASSERT_TRUE(waitForEnrichment(titledId));

    EXPECT_TRUE(enrichment->calls().contains(QStringLiteral("web:") + blank));
    EXPECT_FALSE(enrichment->calls().contains(QStringLiteral("web:") + titled));
    EXPECT_EQ(enrichment->lastWebViewTimeout, 10.0);

    // The web view's title wins; the favicon comes from the fetch.
    const ClipRecord merged = store.record(blankId);
    EXPECT_EQ(merged.linkTitle, QStringLiteral("From the web view"));
    ASSERT_TRUE(merged.linkFaviconFilePath);
    // The favicon lives in a file under the clip's id, and the record holds just the path; the
    // field for the bytes themselves stays empty.
    EXPECT_EQ(*merged.linkFaviconFilePath, LinkFaviconFileStorage::shared().faviconPath(blankId));
    EXPECT_EQ(QImage(*merged.linkFaviconFilePath).size(), QSize(16, 16));
    EXPECT_FALSE(merged.linkFavicon);
    EXPECT_EQ(store.record(titledId).linkTitle, QStringLiteral("Plain title"));
}

TEST_F(LinkEnrichmentJobTest, ThePageImageIsStoredOnlyAsItsPreview) {
    const QString url = QStringLiteral("https://photo.example/");
    enrichment->httpPages[url].title = QStringLiteral("Photo");
    enrichment->httpPages[url].image = storefilestest::encodedPhoto(4000, 3000);
    const QUuid id = addLink(url);
    ASSERT_TRUE(waitForEnrichment(id));
    const ClipRecord record = store.record(id);
    ASSERT_TRUE(record.linkImage);
    // The preview does not keep the photo's 4:3 shape: at 456 wide that would be 342 high, not
    // 264.
    EXPECT_EQ(QImage::fromData(*record.linkImage).size(), QSize(456, 264));

    // A page image that is no picture gives no preview.
    const QString broken = QStringLiteral("https://broken.example/");
    enrichment->httpPages[broken].title = QStringLiteral("B");
    enrichment->httpPages[broken].image = QByteArray("junk");
    const QUuid brokenId = addLink(broken);
    ASSERT_TRUE(waitForEnrichment(brokenId));
    EXPECT_FALSE(store.record(brokenId).linkImage);
}

TEST_F(LinkEnrichmentJobTest, NothingFetchedStillUpdatesTheLink) {
    // No page was set up for this address, so neither call brings anything. The job must write to
    // the record all the same, or whoever waits for the revision would wait in vain.
    const QUuid id = addLink(QStringLiteral("https://nothing.example/"));
    ASSERT_TRUE(waitForEnrichment(id));
    const ClipRecord record = store.record(id);
    EXPECT_EQ(record.type, ClipRecordType::link);
    EXPECT_FALSE(record.linkTitle);
    EXPECT_FALSE(record.linkImage);
    EXPECT_FALSE(record.linkFaviconFilePath);
    EXPECT_EQ(record.renderRevisionValue(), 1);

    // Without any enrichment a link stays a bare link.
    store.clips->setLinkMediaEnrichment({});
    const QUuid bare = addLink(QStringLiteral("https://bare.example/"));
    ASSERT_TRUE(waitForEnrichment(bare));
    EXPECT_EQ(store.record(bare).type, ClipRecordType::link);
    EXPECT_FALSE(store.record(bare).linkTitle);
}

TEST_F(LinkEnrichmentJobTest, AClipDeletedMeanwhileGetsNoFaviconFolder) {
    const QString url = QStringLiteral("https://deleted.example/");
    enrichment->httpPages[url].title = QStringLiteral("T");
    enrichment->httpPages[url].favicon = favicon();
    // Keeps the job inside its fetch, so that the clip is certainly deleted before the favicon
    // arrives.
    enrichment->holdCalls();
    const QUuid id = addLink(url);
    ASSERT_TRUE(pelutest::waitUntil([&] { return enrichment->inFlight() == 1; }));
    ASSERT_TRUE(store.clips->deleteRecord(id, ClipRecordDeleteMode::permanent).result());
    enrichment->openAll();
    // Without this wait the missing folder would prove nothing: the job might not have come to the
    // favicon yet.
    ASSERT_TRUE(ClipRecordStorageService::waitForBackgroundJobs(std::chrono::seconds(20)));
    EXPECT_EQ(store.clips->activeLinkEnrichmentCount().result(), 0);
    EXPECT_FALSE(store.queries.record(id));
    EXPECT_FALSE(QFileInfo::exists(LinkFaviconFileStorage::shared().folderPath(id)));
}

TEST_F(LinkEnrichmentJobTest, TheFaviconFolderGoesWithTheClip) {
    const QString url = QStringLiteral("https://icon.example/");
    enrichment->httpPages[url].title = QStringLiteral("Icon");
    enrichment->httpPages[url].favicon = favicon();
    const QUuid id = addLink(url);
    ASSERT_TRUE(waitForEnrichment(id));
    const QString folder = LinkFaviconFileStorage::shared().folderPath(id);
    ASSERT_TRUE(QFileInfo(folder).isDir());
    ASSERT_TRUE(store.clips->deleteRecord(id, ClipRecordDeleteMode::permanent).result());
    // Checked without waiting: the folder must be gone by the time the deletion reports its
    // result.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(LinkEnrichmentJobTest, SampleConversions) {
    const QUuid text = store.addText(QStringLiteral("ftp://files.example/"));
    // A refused conversion answers false and leaves the record as text. Refused here are another
    // scheme, plain words, and a scheme in capitals.
    EXPECT_FALSE(store.clips->convertRecordToLinkIfNeeded(text, QStringLiteral("ftp://files.example/")).result());
    EXPECT_FALSE(store.clips->convertRecordToLinkIfNeeded(text, QStringLiteral("not an address")).result());
    EXPECT_FALSE(store.clips->convertRecordToLinkIfNeeded(text, QStringLiteral("HTTPS://caps.example/")).result());
    EXPECT_EQ(store.record(text).type, ClipRecordType::text);

    const QString url = QStringLiteral("https://sample.example/product");
    enrichment->httpPages[url].title = QStringLiteral("Product");
    const QUuid link = store.addText(url, true);
    // The title is checked right after this without a wait, so the result must not come before the
    // enrichment has been stored.
    EXPECT_TRUE(store.clips->convertRecordToLinkIfNeeded(link, url).result());
    EXPECT_EQ(store.record(link).type, ClipRecordType::link);
    EXPECT_EQ(store.record(link).linkTitle, QStringLiteral("Product"));

    // Rich text needs both its content and its format; either one alone changes nothing.
    EXPECT_FALSE(store.clips->convertRecordToRichTextIfNeeded(text, QStringLiteral("{\\rtf1}"), std::nullopt).result());
    EXPECT_FALSE(store.clips->convertRecordToRichTextIfNeeded(text, std::nullopt, RichTextFormat::rtf).result());
    EXPECT_EQ(store.record(text).type, ClipRecordType::text);
    EXPECT_TRUE(store.clips->convertRecordToRichTextIfNeeded(text, QStringLiteral("{\\rtf1}"), RichTextFormat::rtf).result());
    EXPECT_EQ(store.record(text).type, ClipRecordType::richText);
}

}  // namespace
