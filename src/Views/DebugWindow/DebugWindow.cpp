#include "Views/Preferences/PreferencesGeneralView.h"
#include "Views/DebugWindow/DebugWindow.h"

#include "Platform/Workspace/Workspace.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/App/LanguageService.h"
#include "Services/Store/SeedDataService.h"
#include "Views/Shell/Services.h"
#include "Views/Shell/WindowPresenter.h"
#include "Storage/Clips/ClipRecordTable.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Storage/Clips/StoreChangeNotifier.h"
#include "Storage/Clips/StoreDatabase.h"
#include "Storage/Clips/StoreError.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Base/PoolCall.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/DebugWindow/DebugCaption.h"

#include <QButtonGroup>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

PELU_LOGGING_CATEGORY(lcDebugWindow, "debug-window")

namespace {
QFrame* debugDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

bool preflight() {
    const PastePermissionAccess& access = AccessibilityPermissionService::shared().permissionAccess();
    return access.preflightPostEventAccess && access.preflightPostEventAccess();
}
}  // namespace

DebugWindow::DebugWindow(std::shared_ptr<ModelContainer> container, OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), container_(std::move(container)), openWindow_(std::move(openWindow)) {
    setObjectName(QStringLiteral("debug"));
    setMinimumSize(620, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(18);

    // Status.
    auto* status = new QVBoxLayout();
    status->setSpacing(10);
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(16);
    auto* indicator = new QHBoxLayout();
    indicator->setSpacing(8);
    permissionDot_ = new QLabel(content);
    permissionDot_->setFixedSize(8, 8);
    permissionText_ = debugCaption(QString(), content);
    permissionText_->setToolTip(QStringLiteral("直接粘贴权限"));
    indicator->addWidget(permissionDot_);
    indicator->addWidget(permissionText_);
    statusRow->addLayout(indicator);
    count_ = debugCaption(QString(), content);
    statusRow->addWidget(count_);
    statusRow->addStretch(1);
    status->addLayout(statusRow);
    auto infoRow = [&](const QString& title, QLabel** valueOut, const QString& value) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(debugCaption(title, content, 84), 0, Qt::AlignTop);
        QLabel* valueLabel = debugCaption(value, content);
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valueLabel->setToolTip(value);
        valueLabel->setWordWrap(true);
        row->addWidget(valueLabel, 1);
        status->addLayout(row);
        if (valueOut) {
            *valueOut = valueLabel;
        }
    };
    infoRow(QStringLiteral("当前前台应用"), &frontmost_, makeFrontmostApplicationDescription());
    infoRow(QStringLiteral("应用数据目录"), nullptr, Constants::appSupportURL());
    column->addLayout(status);

    // Actions.
    column->addWidget(debugDivider(content));
    column->addWidget(debugCaption(QStringLiteral("调试操作"), content));
    auto* grid = new QGridLayout();
    grid->setSpacing(10);
    struct Action {
        QString title;
        QString symbol;
        std::function<void()> run;
    };
    const QList<Action> actions{
        {QStringLiteral("打开偏好设置"), QStringLiteral("gearshape"),
         [this] {
             WindowPresenter::showWindow(QStringLiteral("preferences"), [this] {
                 if (openWindow_) openWindow_(QStringLiteral("preferences"));
             });
         }},
        {QStringLiteral("打开 Playground"), QStringLiteral("hammer"),
         [this] {
             if (openWindow_) openWindow_(QStringLiteral("playground"));
         }},
        {QStringLiteral("猫咪动作预览"), QStringLiteral("play.rectangle"),
         [this] {
             if (openWindow_) openWindow_(QStringLiteral("cat-sprite-debug"));
         }},
        {QStringLiteral("打开数据库"), QStringLiteral("cylinder.split.1x2"),
         [this] {
             if (openWindow_) openWindow_(QStringLiteral("database"));
         }},
        {L10n::shared().text(QStringLiteral("usage_stats.open")), QStringLiteral("chart.bar.xaxis"),
         [this] {
             WindowPresenter::showWindow(QStringLiteral("statistics"), [this] {
                 if (openWindow_) openWindow_(QStringLiteral("statistics"));
             });
         }},
        {QStringLiteral("查看 UserDefaults"), QStringLiteral("list.bullet.rectangle"),
         [this] {
             if (openWindow_) openWindow_(QStringLiteral("userdefaults"));
         }},
        {QStringLiteral("打开应用数据目录"), QStringLiteral("folder"), [this] { openAppDataDirectory(); }},
        {QStringLiteral("检查直接粘贴权限"), QStringLiteral("checkmark.shield"), [this] { checkPermission(); }},
        {QStringLiteral("清除历史记录"), QStringLiteral("trash"), [] { PreferencesGeneralView::clearHistory(); }},
        {QStringLiteral("执行 Seed Data"), QStringLiteral("tray.and.arrow.down"), [this] { runSeedData(); }},
        {QStringLiteral("清空 UserDefaults"), QStringLiteral("trash.slash"), [this] { wipeSettings(); }},
    };
    for (int i = 0; i < actions.size(); ++i) {
        const Action& action = actions.at(i);
        auto* button = new QPushButton(action.title, content);
        button->setToolTip(action.title);
        if (SymbolImages::contains(action.symbol)) {
            button->setIcon(QIcon(QPixmap::fromImage(
                SymbolImages::image(action.symbol, 14, button->palette().color(QPalette::ButtonText)))));
        }
        button->setMinimumWidth(180);
        button->setMaximumWidth(240);
        connect(button, &QPushButton::clicked, this, action.run);
        grid->addWidget(button, i / 3, i % 3);
        actions_.append(button);
    }
    column->addLayout(grid);
    seedStatus_ = debugCaption(QString(), content);
    seedStatus_->hide();
    column->addWidget(seedStatus_);

    // Language.
    column->addWidget(debugDivider(content));
    auto* languageRow = new QHBoxLayout();
    languageRow->setSpacing(12);
    languageRow->addWidget(debugCaption(QStringLiteral("语言设置"), content, 84));
    languages_ = new QButtonGroup(this);
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    for (const LanguageService::Language& language : LanguageService::Language::allCases()) {
        auto* segment = new QPushButton(language.displayName(), content);
        segment->setCheckable(true);
        languages_->addButton(segment, int(language.value));
        segments->addWidget(segment);
    }
    connect(languages_, &QButtonGroup::idClicked, this, [this](int id) {
        if (Services* services = Services::shared(); services && services->languageService) {
            services->languageService->setCurrentLanguage(LanguageService::Language::Value(id));
        }
        refreshLanguage();  // the stored choice, also when it could not be changed
    });
    languageRow->addLayout(segments);
    languageRow->addStretch(1);
    column->addLayout(languageRow);
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        for (const LanguageService::Language& language : LanguageService::Language::allCases()) {
            if (QAbstractButton* button = languages_->button(int(language.value))) {
                button->setText(language.displayName());
            }
        }
        actions_.at(4)->setText(L10n::shared().text(QStringLiteral("usage_stats.open")));
        refreshLanguage();
        refreshStatus();
    });
    refreshLanguage();

    // Backdrop tints.
    column->addWidget(debugDivider(content));
    auto* backdropHeader = new QHBoxLayout();
    backdropHeader->addWidget(debugCaption(QStringLiteral("Main Window 背景"), content));
    backdropHeader->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("重置"), content);
    reset->setObjectName(QStringLiteral("DebugBackdropReset"));
    reset->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("arrow.counterclockwise"), 12,
                                                                reset->palette().color(QPalette::ButtonText)))));
    connect(reset, &QPushButton::clicked, this, &DebugWindow::resetBackdrop);
    backdropHeader->addWidget(reset);
    column->addLayout(backdropHeader);
    column->addWidget(alphaRow(QStringLiteral("浅色透明度"), true));
    column->addWidget(alphaRow(QStringLiteral("深色透明度"), false));
    column->addStretch(1);

    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this] { refreshBackdrop(); });
    connect(&StoreChangeNotifier::shared(), &StoreChangeNotifier::committed, this, [this] { refreshCount(); });
    frontmostTimer_.setInterval(1000);
    connect(&frontmostTimer_, &QTimer::timeout, this, [this] {
        frontmost_->setText(makeFrontmostApplicationDescription());
        frontmost_->setToolTip(frontmost_->text());
    });

    const bool granted = preflight();
    qCInfo(lcDebugWindow).noquote() << QStringLiteral("🔒 检查直接粘贴权限 ") + (granted ? "true" : "false");
    accessibilityStatus_ = granted;
    refreshStatus();
    refreshCount();
    refreshBackdrop();
}

QWidget* DebugWindow::alphaRow(const QString& title, bool light) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(debugCaption(title, row, 84));
    AlphaControls& controls = light ? light_ : dark_;
    controls.slider = new QSlider(Qt::Horizontal, row);
    controls.slider->setRange(0, 100);
    controls.slider->setMinimumWidth(180);
    controls.slider->setMaximumWidth(280);
    layout->addWidget(controls.slider);
    layout->addStretch(1);
    controls.label = debugCaption(QString(), row, 44);
    controls.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(controls.label);
    controls.stepper = new QDoubleSpinBox(row);
    controls.stepper->setRange(0, 1);
    controls.stepper->setSingleStep(0.01);
    controls.stepper->setDecimals(2);
    controls.stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    layout->addWidget(controls.stepper);
    const SettingsKey<double>& key =
        light ? SettingsKeys::mainWindowLightBackdropTintAlpha : SettingsKeys::mainWindowDarkBackdropTintAlpha;
    connect(controls.slider, &QSlider::valueChanged, this, [key](int value) {
        const double stored = SettingsStore::shared().value(key);
        if (std::lround(clamped(stored) * 100) != value) {
            SettingsStore::shared().setValue(key, clamped(value / 100.0));
        }
    });
    connect(controls.stepper, &QDoubleSpinBox::valueChanged, this, [key](double value) {
        const double stored = SettingsStore::shared().value(key);
        if (std::abs(clamped(stored) - value) > 1e-9) {
            SettingsStore::shared().setValue(key, clamped(value));
        }
    });
    return row;
}

void DebugWindow::refreshBackdrop() {
    for (bool light : {true, false}) {
        AlphaControls& controls = light ? light_ : dark_;
        const double stored = SettingsStore::shared().value(
            light ? SettingsKeys::mainWindowLightBackdropTintAlpha : SettingsKeys::mainWindowDarkBackdropTintAlpha);
        const QSignalBlocker blockSlider(controls.slider);
        const QSignalBlocker blockStepper(controls.stepper);
        controls.slider->setValue(int(std::lround(clamped(stored) * 100)));
        controls.stepper->setValue(clamped(stored));
        controls.label->setText(formatted(stored));  // the stored value, not the clamped one
    }
}

void DebugWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    frontmost_->setText(makeFrontmostApplicationDescription());
    frontmostTimer_.start();
}

void DebugWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    frontmostTimer_.stop();
}

QString DebugWindow::makeFrontmostApplicationDescription() {
    const std::optional<RunningApplication> app = Workspace::shared().frontmostApplication();
    if (!app) {
        return QStringLiteral("未知");
    }
    const QString name = app->name.isEmpty() ? QStringLiteral("未知") : app->name;
    const QString identifier = app->identifier.isEmpty() ? QStringLiteral("无 Bundle ID") : app->identifier;
    return name + QStringLiteral(" (") + identifier + QLatin1Char(')');
}

QString DebugWindow::formatted(double value) {
    return QLocale().toString(value, 'f', 2);
}

double DebugWindow::clamped(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QString DebugWindow::seedStatusText() const {
    return seedStatusText_.value_or(QString());
}

QString DebugWindow::countText() const {
    return count_->text();
}

QString DebugWindow::frontmostApplicationDescription() const {
    return frontmost_->text();
}

QPushButton* DebugWindow::actionButton(int index) const {
    return actions_.value(index);
}

void DebugWindow::refreshStatus() {
    QString colour = QStringLiteral("grey");
    QString text = QStringLiteral("直接粘贴权限未知");
    if (accessibilityStatus_) {
        colour = *accessibilityStatus_ ? QStringLiteral("#34c759") : QStringLiteral("#ff3b30");
        text = *accessibilityStatus_ ? QStringLiteral("直接粘贴权限已启用") : QStringLiteral("直接粘贴权限未启用");
    }
    permissionDot_->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(colour));
    permissionText_->setText(text);
}

std::optional<LanguageService::Language> DebugWindow::shownLanguage() const {
    if (const int id = languages_->checkedId(); id >= 0) {
        return LanguageService::Language::Value(id);
    }
    return std::nullopt;
}

void DebugWindow::refreshLanguage() {
    // The segment of the language in force: the service's when the
    // application runs, else the one read from the same stored choice.
    Services* services = Services::shared();
    const LanguageService::Language current = services && services->languageService
                                                  ? services->languageService->currentLanguage()
                                                  : LanguageService::Language::fromRaw(L10n::shared().language())
                                                        .value_or(LanguageService::Language::system);
    if (QAbstractButton* button = languages_->button(int(current.value))) {
        button->setChecked(true);
    }
}

void DebugWindow::refreshCount() {
    qint64 count = 0;
    if (container_) {
        try {
            std::unique_ptr<StoreDatabase> db = container_->openConnection(StoreDatabase::Mode::ReadOnly);
            auto statement = db->prepare("SELECT count(*) FROM ClipRecord");
            if (statement.step()) {
                count = statement.int64(0);
            }
        } catch (const StoreError& error) {
            qCWarning(lcDebugWindow).noquote() << "❌ 读取项目数失败:" << error.message();
        }
    }
    count_->setText(QStringLiteral("项目数: %1").arg(count));
}

void DebugWindow::checkPermission() {
    accessibilityStatus_ = preflight();
    refreshStatus();
}

void DebugWindow::openAppDataDirectory() {
    const QString path = Constants::appSupportURL();
    if (!QDir().mkpath(path)) {
        qCCritical(lcDebugWindow).noquote() << "❌ 打开应用数据目录失败: " + QStringLiteral("无法创建目录 ") + path;
        return;
    }
    Workspace::shared().openUrl(QUrl::fromLocalFile(path));
    qCInfo(lcDebugWindow).noquote() << "📂 打开应用数据目录: " + path;
}

void DebugWindow::runSeedData() {
    if (isSeeding_) {
        return;
    }
    isSeeding_ = true;
    seedStatusText_ = QStringLiteral("Seed Data 执行中…");
    actions_.at(9)->setEnabled(false);
    actions_.at(9)->setText(QStringLiteral("Seed Data 执行中…"));
    seedStatus_->setText(*seedStatusText_);
    seedStatus_->show();
    const SeedDataService seeder(container_, true);
    // Seeded on a worker thread, as SeedDataService::seed does, with the
    // result handed back in our code.
    PoolCall::run(
        this, [seeder] { return seeder.seedNow(true); },
        [this](bool ok) {
            isSeeding_ = false;
            seedStatusText_ = ok ? QStringLiteral("Seed Data 已写入。") : QStringLiteral("Seed Data 执行失败，请查看日志。");
            seedStatus_->setText(*seedStatusText_);
            actions_.at(9)->setEnabled(true);
            actions_.at(9)->setText(QStringLiteral("执行 Seed Data"));
        });
}

void DebugWindow::resetBackdrop() {
    SettingsStore::shared().setValue(SettingsKeys::mainWindowLightBackdropTintAlpha, 0.4);
    SettingsStore::shared().setValue(SettingsKeys::mainWindowDarkBackdropTintAlpha, 0.12);
    refreshBackdrop();
}

void DebugWindow::wipeSettings() {
    const QJsonObject stored = SettingsStore::shared().snapshot();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        SettingsStore::shared().removeValue(it.key());
    }
}
