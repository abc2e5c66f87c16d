/*
 * Runs one screen colour pick from the request to the stored clip. pickColorFromScreen() notes the
 * frontmost application and shows the sampler; the sampler's callback enters handlePickedColor(),
 * which turns the colour into text, writes it to the clipboard, hands it to the clip store and
 * ends the pick. The `sampling` flag spans that whole path, so a second request in between is
 * dropped. The store answers later, through a continuation that counts the copy and emits
 * colorSaved(), which may happen after the pick itself is over.
 */
#include "Services/ColorSamplerService.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/DesktopBackend.h"
#include "Platform/ScreenCapture/ScreenColorSampler.h"
#include "Platform/Workspace/Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Color/ColorUtils.h"
#include "Base/Logging.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "Services/Paste/ClipboardWriter.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

PELU_LOGGING_CATEGORY(lcColorSampler, "color-sampler-service")

ColorSamplerService::ColorSamplerService(Dependencies dependencies, QObject *parent)
    : QObject(parent), deps(std::move(dependencies)), ownSource(ClipRecordSource::pelu())
{
}

ColorSamplerService::Dependencies
ColorSamplerService::applicationDependencies(std::shared_ptr<ClipRecordStorageService> clipStore,
                                             std::shared_ptr<UsageStatsStorageService> usageStore,
                                             SoundEffectService *soundEffects)
{
    ColorSamplerService::Dependencies deps;
    deps.sampler = DesktopBackend::makeScreenColorSampler();
    deps.clipStore = std::move(clipStore);
    // One plain-text item and our marker, so that the capture skips this change.
    deps.writeText = [](const QString &text) {
        ClipboardContent content = ClipboardWriter::textContent(text);
        content.append(ClipboardMarker::format());
        return Clipboard::general().write(content);
    };
    // The hook may outlive the sound service, so it holds a QPointer and does nothing once that
    // object is destroyed.
    QPointer<SoundEffectService> sound(soundEffects);
    deps.playCopySound = [sound] {
        if (sound)
            sound->playCopySoundEffect();
    };
    // Held weakly: the hook does not keep the usage store alive, and a copy made after the store
    // is gone is simply not counted. lock() keeps the store alive for the length of the call.
    std::weak_ptr<UsageStatsStorageService> usage = usageStore;
    deps.recordCopy = [usage](const ClipRecordSource &source, ClipRecordType type, std::optional<QUuid> id) {
        if (const auto store = usage.lock())
            store->recordCopy(source, type, id);
    };
    return deps;
}

ColorSamplerService::ColorSamplerService(std::shared_ptr<ClipRecordStorageService> clipStore,
                                         std::shared_ptr<UsageStatsStorageService> usageStore,
                                         SoundEffectService *soundEffects, QObject *parent)
    : ColorSamplerService(applicationDependencies(std::move(clipStore), std::move(usageStore), soundEffects), parent)
{
}

ColorSamplerService::~ColorSamplerService() = default;

void ColorSamplerService::pickColorFromScreen()
{
    if (sampling) {
        qCInfo(lcColorSampler) << "🎨 已有取色任务进行中，忽略重复请求";
        return;
    }
    if (!deps.sampler) {
        qCWarning(lcColorSampler) << "⚠️ no screen colour sampler";
        return;
    }
    qCInfo(lcColorSampler) << "🎨 打开屏幕取色器";
    // Flag and frontmost application are set before show(), so the callback finds them ready even
    // if it runs at once, and the application is read before the sampler can take its place in
    // front.
    sampling = true;
    Workspace &workspace = deps.workspace ? *deps.workspace : Workspace::shared();
    frontmostAtStart = workspace.frontmostApplication();
    QPointer<ColorSamplerService> self(this);
    deps.sampler->show([self](std::optional<QColor> color) {
        if (self)
            self->handlePickedColor(color);
    });
}

// Gives no payload when the colour has no sRGB form or when even hex yields no text;
// handlePickedColor() then ends the pick without writing or storing.
std::optional<ColorSamplerService::ColorPayload> ColorSamplerService::makeColorPayload(const QColor &color,
                                                                                        ColorFormat outputFormat)
{
    const auto srgb = SRGBColor::fromQColor(color);
    if (!srgb)
        return std::nullopt;
    // Screen colours are whole bytes: read them as such rather than through floats.
    const QColor rgb = color.toRgb();
    // Each channel is 0 to 255, so a red of 51 becomes 51 / 255.0 = 0.2.
    const SRGBColor exact{rgb.red() / 255.0, rgb.green() / 255.0, rgb.blue() / 255.0, rgb.alpha() / 255.0};
    const SRGBColor &value = rgb.spec() == QColor::Rgb ? exact : *srgb;
    QString text = ColorUtils::formatColorString(value, outputFormat);
    ColorFormat format = outputFormat;
    // The format changes together with the text, so the payload never labels a hex string with the
    // notation that failed.
    if (text.isEmpty()) {
        text = ColorUtils::formatColorString(value, ColorFormat::hex);
        format = ColorFormat::hex;
    }
    if (text.isEmpty())
        return std::nullopt;
    return ColorPayload{text, ColorUtils::rgbaString(value), format};
}

void ColorSamplerService::handlePickedColor(std::optional<QColor> color)
{
    // Each way out of this method must call this once; otherwise `sampling` stays true and later
    // picks are ignored.
    auto finish = [this] {
        sampling = false;
        restoreFrontmostApplicationIfNeeded();
    };
    if (!color) {
        qCInfo(lcColorSampler) << "🫥 用户取消了屏幕取色";
        finish();
        return;
    }
    SettingsStore &settings = deps.settings ? *deps.settings : SettingsStore::shared();
    const auto payload = makeColorPayload(*color, settings.value(SettingsKeys::screenColorOutputFormat));
    if (!payload) {
        qCCritical(lcColorSampler) << "❌ 取色结果无法转换为 sRGB，已取消保存";
        finish();
        return;
    }

    // A missing writeText hook counts as a failed write: no sound and no counted copy, but the
    // clip is still stored.
    const bool written = deps.writeText && deps.writeText(payload->text);
    if (!written) {
        qCCritical(lcColorSampler) << "❌ 颜色值写入剪贴板失败，但仍会保留到历史记录";
    } else {
        qCInfo(lcColorSampler).noquote() << "✅ 颜色值已写入剪贴板: " + payload->text;
        if (deps.playCopySound)
            deps.playCopySound();
    }

    // The answer may come after this object is destroyed, hence the guard. `written` is captured
    // by value because this call has returned by then.
    QPointer<ColorSamplerService> self(this);
    auto afterStore = [self, written](std::optional<QUuid> id) {
        if (!self)
            return;
        if (written && self->deps.recordCopy)
            self->deps.recordCopy(self->ownSource, ClipRecordType::color, id);
        Q_EMIT self->colorSaved(id);
    };
    if (deps.clipStore) {
        // With qApp as context the continuation runs on the application's thread, where this
        // object may be used, whichever thread the store finishes on.
        deps.clipStore->addColor(ownSource, payload->text, payload->rgba, payload->colorFormat)
            .then(qApp, afterStore);
    } else {
        qCWarning(lcColorSampler) << "⚠️ no clip store: the picked colour is not kept";
        // Queued so that colorSaved() arrives after this method returns, as a listener would
        // expect from a store that answers later. With `this` as context the call is dropped if
        // the service goes first.
        QMetaObject::invokeMethod(this, [afterStore] { afterStore(std::nullopt); }, Qt::QueuedConnection);
    }
    // Does not wait for the store: focus goes back at once, and a new pick may start while this
    // clip is still being saved.
    finish();
}

void ColorSamplerService::restoreFrontmostApplicationIfNeeded()
{
    // Taking the value out empties the field, so one pick restores focus at most once and leaves
    // nothing behind for the next.
    const auto previous = std::exchange(frontmostAtStart, std::nullopt);
    // When this application was itself in front at the start, there is no other application to
    // give the focus back to.
    if (!previous || previous->pid == QCoreApplication::applicationPid())
        return;
    Workspace &workspace = deps.workspace ? *deps.workspace : Workspace::shared();
    if (workspace.activate(*previous))
        qCDebug(lcColorSampler) << "🎯 已将焦点还给取色前的前台应用";
}
