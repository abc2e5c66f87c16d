/*
 * Turns a clip into the one footer action its detail popover can offer, or into nothing. The
 * clip's type picks the branch: image and files clips end in a reveal followed by hiding the
 * panel, video and link clips in opening a URL. Nothing touches the desktop's windows while the
 * action is built; only the title may need a lookup of the default application's name. The
 * closures hold copies of their targets, so they can run after the record passed in is gone.
 */
#include "Views/Cards/ClipRecordDetailAction.h"

#include "Services/MainWindowManager.h"
#include "Services/Services.h"
#include "Utils/FileUtils.h"
#include "Utils/L10n.h"
#include "Views/Cards/ClipRecordDetailImageSource.h"
#include "Views/Cards/ClipRecordDetailURLResolver.h"
#include "Views/Cards/ClipRecordDetailWorkspace.h"

namespace {

// Showing files in the file manager hides the panel, but only once the file
// manager was actually asked; a failed reveal leaves the panel up.
void revealAndHidePanel(const QList<ClipRecordDetailFileReference>& references,
                        const std::function<void()>& hidePanel) {
    if (!ClipRecordDetailWorkspace::reveal(references)) {
        return;
    }
    // An empty hidePanel falls back to the shared window manager. If that is not there either, the
    // panel stays up.
    if (hidePanel) {
        hidePanel();
    } else if (Services* services = Services::shared(); services && services->mainWindowManager) {
        services->mainWindowManager->hide(false, true);
    }
}

ClipRecordDetailAction openAction(const QUrl& url, const char* fallbackKey) {
    L10n& l10n = L10n::shared();
    const QString app = ClipRecordDetailWorkspace::defaultAppName(url, l10n.text(QString::fromLatin1(fallbackKey)));
    return {l10n.text(QStringLiteral("card.detail.open_in_app"), app), [url] { ClipRecordDetailWorkspace::open(url); }};
}

}  // namespace

std::optional<ClipRecordDetailAction> ClipRecordDetailAction::make(const ClipRecord& record,
                                                                  std::function<void()> hidePanel) {
    const QString revealTitle = L10n::shared().text(QStringLiteral("card.detail.reveal_in_finder"));
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::color:
        return std::nullopt;
    case ClipRecordType::image: {
        const auto reference = ClipRecordDetailImageSource::originalFileReference(record);
        if (!reference) {
            return std::nullopt;
        }
        return ClipRecordDetailAction{revealTitle, [reference = *reference, hidePanel] { revealAndHidePanel({reference}, hidePanel); }};
    }
    case ClipRecordType::files: {
        if (!record.files || record.files->isEmpty()) {
            return std::nullopt;
        }
        QList<ClipRecordDetailFileReference> references;
        for (const FileRecord& file : *record.files) {
            // Existence is not checked here but in reveal, when the button is used. A clip whose
            // files have since been deleted still gets its action, and the failed reveal then
            // leaves the panel up.
            references << ClipRecordDetailFileReference{FileUtils::normalizedFilePath(file.path)};
        }
        return ClipRecordDetailAction{revealTitle, [references, hidePanel] { revealAndHidePanel(references, hidePanel); }};
    }
    case ClipRecordType::video:
        if (!record.files || record.files->isEmpty()) {
            return std::nullopt;
        }
        // Only the first file of a video clip is opened, whatever the list's length.
        return openAction(FileUtils::normalizedFileURL(record.files->first().path), "card.detail.player_app");
    case ClipRecordType::link:
        if (const auto url = ClipRecordDetailURLResolver::webURL(record.text)) {
            return openAction(*url, "card.detail.browser_app");
        }
        return std::nullopt;
    }
    return std::nullopt;
}
