/*
 * Builds the footer action for a clip as a title and a closure that already holds its target. The
 * record's type decides: image and files clips are revealed in the file manager, videos and links
 * are opened, and other kinds get no action. A reveal reports its outcome through a callback and
 * hides the panel on success, while an open returns its result directly. Failures of both become
 * localized text for the feedback's warn function, if one is set.
 */
#include "Views/Detail/ClipRecordDetailAction.h"

#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/Services.h"
#include "Utils/FileUtils.h"
#include "Utils/Localization/L10n.h"
#include "Views/Detail/ClipRecordDetailImageSource.h"
#include "Views/Detail/ClipRecordDetailURLResolver.h"
#include "Views/Detail/ClipRecordDetailWorkspace.h"

#include <memory>

namespace {

using ClipRecordDetailWorkspace::RevealResult;

// Showing files in the file manager hides the panel, but only once the file
// manager took the request; otherwise the panel stays and the popover says
// why. A press while the file manager has not answered yet asks nothing more.
std::function<void(const ClipRecordDetailAction::Feedback&)>
revealAndHidePanel(const QList<ClipRecordDetailFileReference>& references, const std::function<void()>& hidePanel) {
    // Copying a std::function copies its closure, and the button runs a fresh copy on each click.
    // The shared pointer makes those copies use one flag; a plain bool captured by value would
    // start as false on every click and let a second request through.
    auto waiting = std::make_shared<bool>(false);
    return [references, hidePanel, waiting](const ClipRecordDetailAction::Feedback& feedback) {
        if (*waiting) {
            return;
        }
        *waiting = true;
        // The outcome can arrive after this call has returned, when the feedback reference may no
        // longer be valid, so the callback keeps its own copy of warn.
        const auto warn = feedback.warn;
        const auto done = [hidePanel, warn, waiting](RevealResult result) {
            *waiting = false;
            // The flag is already cleared for every outcome, so after a failed reveal the next
            // press tries again.
            if (result != RevealResult::shown) {
                if (warn) {
                    warn(ClipRecordDetailAction::revealWarning(result));
                }
                return;
            }
            if (hidePanel) {
                hidePanel();
            } else if (Services* services = Services::shared(); services && services->mainWindowManager) {
                services->mainWindowManager->hide(false, true);
            }
        };
        ClipRecordDetailWorkspace::reveal(references, feedback.context, done, feedback.userTime);
    };
}

// The application name is looked up once, for the title; the URL itself is opened on each press.
// open() gives its result at once, so no waiting flag is needed as for a reveal.
ClipRecordDetailAction openAction(const QUrl& url, const char* fallbackKey) {
    L10n& l10n = L10n::shared();
    const QString app = ClipRecordDetailWorkspace::defaultAppName(url, l10n.text(QString::fromLatin1(fallbackKey)));
    return {l10n.text(QStringLiteral("card.detail.open_in_app"), app),
            [url](const ClipRecordDetailAction::Feedback& feedback) {
                const ClipRecordDetailWorkspace::OpenResult result = ClipRecordDetailWorkspace::open(url);
                if (result != ClipRecordDetailWorkspace::OpenResult::opened && feedback.warn) {
                    feedback.warn(ClipRecordDetailAction::openWarning(result));
                }
            }};
}

}  // namespace

// A successful reveal gives an empty string. The switch has no default, so a compiler that checks
// enum switches can point out a result added later without a text.
QString ClipRecordDetailAction::revealWarning(RevealResult result) {
    switch (result) {
    case RevealResult::shown: return QString();
    case RevealResult::missing: return L10n::shared().text(QStringLiteral("card.detail.warning_file_missing"));
    case RevealResult::failed: return L10n::shared().text(QStringLiteral("card.detail.warning_no_file_manager"));
    case RevealResult::noAnswer: return L10n::shared().text(QStringLiteral("card.detail.warning_file_manager_silent"));
    case RevealResult::unanswered: return L10n::shared().text(QStringLiteral("card.detail.warning_file_system_silent"));
    }
    return QString();
}

// Expects a failure: passing "opened" would also give the general failure text, so the caller
// tests for success first, as openAction does.
QString ClipRecordDetailAction::openWarning(ClipRecordDetailWorkspace::OpenResult result) {
    if (result == ClipRecordDetailWorkspace::OpenResult::unanswered) {
        return L10n::shared().text(QStringLiteral("card.detail.warning_file_system_silent"));
    }
    return L10n::shared().text(QStringLiteral("card.detail.warning_open_failed"));
}

// No value means the clip has nothing to show or open. Whether that is so depends on the record's
// content as well as its type.
std::optional<ClipRecordDetailAction> ClipRecordDetailAction::make(const ClipRecord& record,
                                                                  std::function<void()> hidePanel) {
    const QString revealTitle = L10n::shared().text(QStringLiteral("card.detail.reveal_in_finder"));
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::color:
        return std::nullopt;
    case ClipRecordType::image: {
        // An image clip gets the action only if the image source finds an original file for it.
        const auto reference = ClipRecordDetailImageSource::originalFileReference(record);
        if (!reference) {
            return std::nullopt;
        }
        return ClipRecordDetailAction{revealTitle, revealAndHidePanel({*reference}, hidePanel)};
    }
    case ClipRecordType::files: {
        // The list is optional, so it is tested for presence before it is dereferenced; an empty
        // list is treated like an absent one.
        if (!record.files || record.files->isEmpty()) {
            return std::nullopt;
        }
        QList<ClipRecordDetailFileReference> references;
        // All files of the clip go into one reveal request, so one press gives one outcome and at
        // most one warning.
        for (const FileRecord& file : *record.files) {
            references << ClipRecordDetailFileReference{FileUtils::storedFileURL(file.path).toLocalFile()};
        }
        return ClipRecordDetailAction{revealTitle, revealAndHidePanel(references, hidePanel)};
    }
    case ClipRecordType::video:
        if (!record.files || record.files->isEmpty()) {
            return std::nullopt;
        }
        // Only the first file is opened, even if the record lists more.
        return openAction(FileUtils::storedFileURL(record.files->first().path), "card.detail.player_app");
    case ClipRecordType::link:
        // Text that does not resolve to a web address leaves the link clip without an action.
        if (const auto url = ClipRecordDetailURLResolver::webURL(record.text)) {
            return openAction(*url, "card.detail.browser_app");
        }
        return std::nullopt;
    }
    return std::nullopt;
}
