/*
 * Edits two settings, whether the cat is shown and its colour variant, in a loop that runs through
 * SettingsStore. A control only writes to the store; the store's observers copy the new value into
 * showCatCompanion_ or catCompanionVariant_, and refreshControls() sets the controls from those
 * members. The buttons are matched to variants by index, in the order of allCases(). Their
 * pictures are taken from the sprite sheets when the view is shown, not when it is built.
 */
#include "Views/Preferences/PreferencesCatCompanionView.h"

#include "Storage/Settings/SettingsKeys.h"
#include "Utils/Localization/L10n.h"
#include "Base/Logging.h"
#include "Views/Cat/CatSpriteCatalog.h"
#include "Views/Cat/CatSpriteSheet.h"
#include "Views/Preferences/CatCompanionVariantButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

PELU_LOGGING_CATEGORY(lcCatCompanionPreferences, "cat-companion.preferences")

namespace {

// One rounded group of a grouped form.
class FormSection : public QWidget {
public:
    explicit FormSection(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor fill = palette().color(QPalette::Base);
        QColor border = palette().color(QPalette::Mid);
        border.setAlphaF(0.35);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // A pen one pixel wide is centred on its path, so the inset of half a pixel keeps the
        // whole border inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

PreferencesCatCompanionView::PreferencesCatCompanionView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);

    auto* toggleSection = new FormSection(this);
    auto* toggleLayout = new QHBoxLayout(toggleSection);
    toggleLayout->setContentsMargins(12, 10, 12, 10);
    showToggle_ = new QCheckBox(toggleSection);
    toggleLayout->addWidget(showToggle_);
    toggleLayout->addStretch(1);
    layout->addWidget(toggleSection);
    layout->addSpacing(10);

    colorHeader_ = new QLabel(this);
    QFont headerFont = colorHeader_->font();
    headerFont.setPixelSize(13);
    headerFont.setWeight(QFont::DemiBold);
    colorHeader_->setFont(headerFont);
    colorHeader_->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(colorHeader_);

    auto* colorSection = new FormSection(this);
    auto* colorLayout = new QHBoxLayout(colorSection);
    colorLayout->setContentsMargins(8, 8, 8, 8);
    variantRow_ = new QWidget(colorSection);
    auto* rowLayout = new QHBoxLayout(variantRow_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    for (CatCompanionVariant variant : CatCompanionVariant::allCases()) {
        auto* button = new CatCompanionVariantButton(variantRow_);
        rowLayout->addWidget(button, 1, Qt::AlignVCenter);
        connect(button, &QAbstractButton::clicked, this, [this, button, variant] {
            // A click on the chosen colour leaves it chosen.
            button->setChecked(catCompanionVariant_ == variant);
            // Writes to the store and leaves the member alone. The observer below updates it and
            // the controls, so a change made elsewhere takes the same path as a click.
            SettingsStore::shared().setValue(SettingsKeys::catCompanionVariant, variant);
        });
        buttons_.append(button);
    }
    colorLayout->addWidget(variantRow_);
    layout->addWidget(colorSection);
    layout->addStretch(1);

    connect(showToggle_, &QCheckBox::toggled, this, [](bool checked) {
        SettingsStore::shared().setValue(SettingsKeys::showCatCompanion, checked);
    });

    SettingsStore& settings = SettingsStore::shared();
    // Both members are read before refreshControls() runs at the end of the constructor, which
    // sets the controls from them.
    showCatCompanion_ = settings.value(SettingsKeys::showCatCompanion);
    catCompanionVariant_ = settings.value(SettingsKeys::catCompanionVariant);
    showObservation_ = settings.observe(SettingsKeys::showCatCompanion, this, [this](const bool& value) {
        showCatCompanion_ = value;
        refreshControls();
    });
    variantObservation_ =
        settings.observe(SettingsKeys::catCompanionVariant, this, [this](const CatCompanionVariant& value) {
            catCompanionVariant_ = value;
            refreshControls();
        });
    connect(&L10n::shared(), &L10n::languageChanged, this, &PreferencesCatCompanionView::retranslate);
    retranslate();
    refreshControls();
}

PreferencesCatCompanionView::~PreferencesCatCompanionView() {
    // The callbacks capture this and write to its members, so they have to be removed before the
    // view is gone.
    showObservation_.remove();
    variantObservation_.remove();
}

// Runs once from the constructor and again on each language change. Titles are paired with buttons
// by index, which holds because buttons_ was filled in a loop over allCases(); a button added in
// another order would get the wrong name.
void PreferencesCatCompanionView::retranslate() {
    L10n& l10n = L10n::shared();
    showToggle_->setText(l10n.text(QStringLiteral("prefs.cat_companion_show")));
    colorHeader_->setText(l10n.text(QStringLiteral("prefs.cat_companion_color")));
    const QString languageCode = l10n.effectiveLanguage();
    const QList<CatCompanionVariant>& variants = CatCompanionVariant::allCases();
    for (int index = 0; index < buttons_.size(); ++index) {
        buttons_[index]->setTitle(variants[index].displayName(languageCode));
    }
}

void PreferencesCatCompanionView::refreshControls() {
    {
        // A changed check state would otherwise emit toggled and write the value just received
        // back to the store.
        const QSignalBlocker blocker(showToggle_);
        showToggle_->setChecked(showCatCompanion_);
    }
    // Disabling the row disables the colour buttons in it too, so no variant can be clicked while
    // the cat is off.
    variantRow_->setEnabled(showCatCompanion_);
    const QList<CatCompanionVariant>& variants = CatCompanionVariant::allCases();
    for (int index = 0; index < buttons_.size(); ++index) {
        CatCompanionVariantButton* button = buttons_[index];
        const CatCompanionVariant variant = variants[index];
        button->setSelected(catCompanionVariant_ == variant);
        button->setCatEnabled(showCatCompanion_);
        // Before the frames are loaded, or for a variant whose frame was not found, value() gives
        // a null image.
        button->setImage(firstFramesByVariant_.value(variant));
    }
}

void PreferencesCatCompanionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadFirstFramesIfNeeded();
}

void PreferencesCatCompanionView::loadFirstFramesIfNeeded() {
    // An empty hash means that nothing is loaded yet. If no variant yields a frame it stays empty
    // and the next show tries again; once a single frame is found, the sheets are not read again
    // and the variants still lacking one stay without.
    if (!firstFramesByVariant_.isEmpty()) {
        return;
    }
    const QList<CatSpriteSheet> sheets = CatSpriteSheet::loadAll(lcCatCompanionPreferences());
    QHash<CatCompanionVariant, QImage> frames;
    for (CatCompanionVariant variant : CatCompanionVariant::allCases()) {
        const QString sheetID = variant.spriteSheetID();
        QImage first;
        for (const CatSpriteSheet& sheet : sheets) {
            if (sheet.id != sheetID) {
                continue;
            }
            // The frame is taken only if the sheet lists an action in row 1 and also holds frames
            // under action id 1. A sheet with the action but an empty frame list leaves first
            // null.
            const bool hasBlink = std::any_of(sheet.actions.cbegin(), sheet.actions.cend(),
                                              [](const CatSpriteAction& action) { return action.row == 1; });
            const auto found = sheet.framesByActionID.constFind(1);
            if (hasBlink && found != sheet.framesByActionID.cend() && !found->isEmpty()) {
                first = found->first();
            }
            // Ids are taken as unique: the search ends at the first sheet with the right id, even
            // if that sheet had no usable frame.
            break;
        }
        if (first.isNull()) {
            qCCritical(lcCatCompanionPreferences).noquote()
                << QStringLiteral("未找到设置页小猫首帧: ") + CatSpriteCatalog::resourceName(sheetID);
            // One missing picture is logged and skipped, and the remaining variants still get
            // theirs.
            continue;
        }
        frames.insert(variant, first);
    }
    firstFramesByVariant_ = frames;
    // The buttons were last set without pictures, so they need another pass now that the hash is
    // filled.
    refreshControls();
}
