/*
 * Loads the copy sound at construction and plays it on request while the setting allows it. A
 * player that failed to load is dropped, so a request then ends with a warning.
 */
#include "Services/Capture/SoundEffectService.h"

#include "Storage/Settings/SettingsKeys.h"
#include "Base/Logging.h"
#include "Base/QueuedCall.h"

#include <QFile>

PELU_LOGGING_CATEGORY(lcSound, "sound-effect-service")

QString SoundEffectService::defaultSoundPath() {
    return QStringLiteral(":/sounds/copy.wav");
}

SoundEffectService::SoundEffectService(QObject* parent) : SoundEffectService(defaultSoundPath(), parent) {}

SoundEffectService::SoundEffectService(const QString& soundPath, QObject* parent) : QObject(parent) {
    playSound_ = SettingsStore::shared().value(SettingsKeys::playSound);
    if (!QFile::exists(soundPath)) {
        qCCritical(lcSound).noquote() << "❌ 找不到 copy.wav 音效文件:" << soundPath;
        return;
    }
    std::unique_ptr<SoundPlayer> player = SoundPlayer::create();
    if (player->load(soundPath)) {
        player->setVolume(volume);
        copySound_ = std::move(player);
    } else {
        qCWarning(lcSound).noquote() << "⚠️ copy.wav 无法加载（没有音频输出设备或文件不可读）";
    }
    setupDefaultsObserver();
}

SoundEffectService::~SoundEffectService() = default;

void SoundEffectService::setupDefaultsObserver() {
    defaultsObserver_ = SettingsStore::shared().observe<bool>(
        SettingsKeys::playSound, this, [this](const bool& enabled) { playSound_ = enabled; });
}

void SoundEffectService::playCopySoundEffect() {
    // copySound_ is set in the constructor and not changed afterwards, so other threads can test
    // it without a lock; playSound_ can change at run time and is atomic.
    if (!copySound_) {
        qCWarning(lcSound) << "⚠️ 复制音效缺失";
        return;
    }
    if (!playSound_) {
        qCDebug(lcSound) << "🔇 偏好设置已关闭复制音效";
        return;
    }
    // The player is used on the thread this object lives on, whichever thread asked.
    QueuedCall::onThreadOf(this, [this] { copySound_->play(); });
}
