/*
 * Builds the About pane from top to bottom in one column, with a stretch at either end to hold the
 * contents in the middle. The static functions applicationIcon() and versionText() supply the
 * picture and the version line and need no view. The buttons pass their work on, to the update
 * service or, with a URL, to LinkOpener. Their labels are read once, at construction.
 */
#include "Views/Preferences/PreferencesPaneColumn.h"
#include "Views/Preferences/PreferencesAboutView.h"

#include "Services/LinkOpener.h"
#include "Views/Shell/Services.h"
#include "Services/App/SoftwareUpdateService.h"
#include "Utils/Assets.h"
#include "Base/Constants.h"
#include "Utils/Localization/L10n.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Contains a character outside ASCII, so it has to be read as UTF-8 when it becomes a QString.
constexpr const char* rightsNotice = "© 2026 Bramblewick Studio. All rights reserved.";
}

// Both values are trimmed before the test, so one of blanks alone counts as empty: " 2.1 " and ""
// give "Version 2.1 (1)".
QString PreferencesAboutView::versionText(const QString& shortVersion, const QString& buildNumber) {
    const QString version = shortVersion.trimmed().isEmpty() ? QStringLiteral("1.0.0") : shortVersion.trimmed();
    const QString build = buildNumber.trimmed().isEmpty() ? QStringLiteral("1") : buildNumber.trimmed();
    return QStringLiteral("Version ") + version + QStringLiteral(" (") + build + QStringLiteral(")");
}

QString PreferencesAboutView::versionText() {
    // Both macros must expand to string literals, as QStringLiteral accepts nothing else.
    return versionText(QStringLiteral(PELU_VERSION), QStringLiteral(PELU_BUILD_NUMBER));
}

// Prefers the window icon and falls back to the logo asset. Both null checks count: a QIcon made
// from a file that cannot be loaded is not null itself, yet yields a null pixmap.
QImage PreferencesAboutView::applicationIcon() {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        const QImage image = icon.pixmap(256, 256).toImage();
        if (!image.isNull()) {
            return image;
        }
    }
    // A missing image never stops the pane: without one, no icon is shown.
    return PeluImages(QStringLiteral("logo")).imageIfPresent().value_or(QImage());
}

PreferencesAboutView::PreferencesAboutView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreferencesAboutView"));
    const L10n& l10n = L10n::shared();
    const PreferencesPaneColumn pane = PreferencesPaneColumn::install(this, 0, false);
    QWidget* content = pane.content;
    QVBoxLayout* column = pane.column;
    column->setContentsMargins(20, 40, 20, 20);
    column->addStretch(1);

    auto* icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("AboutIcon"));
    icon->setFixedSize(128, 128);
    icon->setAlignment(Qt::AlignCenter);
    const QImage image = applicationIcon();
    if (!image.isNull()) {
        // At a pixel ratio of 2 the picture is scaled to fit 256 x 256 pixels and then marked with
        // that ratio, so it shows at 128 and stays sharp. Without the mark it would be twice too
        // large for the label.
        QPixmap pixmap = QPixmap::fromImage(image).scaled(QSize(128, 128) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        icon->setPixmap(pixmap);
    }
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(2);

    auto* name = new QLabel(QStringLiteral("Pelu"), content);
    QFont nameFont = name->font();
    nameFont.setPixelSize(24);
    nameFont.setBold(true);
    name->setFont(nameFont);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    auto* version = new QLabel(versionText(), content);
    version->setObjectName(QStringLiteral("AboutVersion"));
    version->setForegroundRole(QPalette::PlaceholderText);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    auto* rights = new QLabel(QString::fromUtf8(rightsNotice), content);
    QFont captionFont = rights->font();
    captionFont.setPixelSize(11);
    rights->setFont(captionFont);
    QPalette faded = rights->palette();
    QColor secondary = faded.color(QPalette::PlaceholderText);
    // Scales the alpha the theme already has instead of replacing it: 0.5 becomes 0.3.
    secondary.setAlphaF(secondary.alphaF() * 0.6f);
    faded.setColor(QPalette::WindowText, secondary);
    rights->setPalette(faded);
    column->addWidget(rights, 0, Qt::AlignHCenter);
    column->addSpacing(36);

    // One row of four buttons; where their labels are too long for the pane
    // (German, for one) they take two rows instead of running off its edge.
    QList<QPushButton*> buttons;
    // The text key doubles as the object name, so a button can be found whatever the language.
    // Capturing by reference is fine because the lambda is called only within this constructor;
    // the action itself is moved into the connection, which ends with its button.
    const auto addButton = [&](const QString& key, std::function<void()> action) {
        auto* button = new QPushButton(l10n.text(key), content);
        button->setObjectName(key);
        connect(button, &QPushButton::clicked, button, std::move(action));
        buttons.append(button);
    };
    addButton(QStringLiteral("general.check_for_updates"), [] {
        // Without services or an update service the click does nothing.
        if (Services* services = Services::shared(); services && services->softwareUpdateService) {
            services->softwareUpdateService->checkForUpdates();
        }
    });
    addButton(QStringLiteral("general.visit_website"), [] { LinkOpener::open(Constants::websiteURL()); });
    addButton(QStringLiteral("general.send_feedback"),
              [] { LinkOpener::open(Constants::supportEmailURL()); });
    addButton(QStringLiteral("general.privacy_policy"),
              [] { LinkOpener::open(Constants::privacyPolicyURL()); });
    constexpr int spacing = 6;
    constexpr int availableWidth = 660 - 200 - 40;  // the pane inside its padding
    // Starts one gap below zero because the loop adds a gap for each button, one more than lie
    // between them. Four buttons 100 wide give -6 + 4 * 106 = 418, which fits into 420 and makes
    // one row; at 101 each the sum is 422 and they go two to a row.
    int rowWidth = -spacing;
    for (QPushButton* button : std::as_const(buttons)) {
        rowWidth += button->sizeHint().width() + spacing;
    }
    const int perRow = rowWidth <= availableWidth ? 4 : 2;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    for (int i = 0; i < buttons.size(); ++i) {
        // With two to a row, index 3 lands in row 1, column 1.
        grid->addWidget(buttons[i], i / perRow, i % perRow);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(grid);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(1);
}
