#include "Views/Preferences/IgnoreAppRow.h"

#include "Services/Capture/IgnoreAppsService.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/SymbolImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

IgnoreAppRow::IgnoreAppRow(IgnoreApp app, IgnoreAppsService* service, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), service_(service) {
    setObjectName(QStringLiteral("IgnoreAppRow"));
    setMinimumHeight(36);
    auto* layout = new QHBoxLayout(this);
    // Two lines of text in the height of one row of the other panes.
    layout->setContentsMargins(12, 3, 12, 3);
    layout->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setAlignment(Qt::AlignCenter);
    // A program that is not installed shows the generic application icon,
    // drawn like any other.
    QImage image = AppIconProvider::icon(app_.appId);
    if (image.isNull()) {
        placeholderIcon_ = true;
        image = AppIconProvider::genericIcon();
    }
    // Drawn at the screen's pixel density: 24 points are 48 pixels at a
    // ratio of 2, and the pixmap must say so or it shows at twice the size.
    const qreal ratio = devicePixelRatioF();
    QImage scaled = image.scaled(QSize(24, 24) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    icon->setPixmap(QPixmap::fromImage(scaled));
    layout->addWidget(icon);
    // The name as stored, and below it the desktop id the rule matches: two
    // entries of one program (its package and its Flatpak, say) carry the
    // same name and differ in their ids.
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto* name = new QLabel(app_.name, this);
    name->setObjectName(QStringLiteral("IgnoreAppName"));
    name->setToolTip(app_.appId);
    texts->addWidget(name);
    auto* id = new QLabel(app_.appId, this);
    id->setObjectName(QStringLiteral("IgnoreAppId"));
    QFont caption = id->font();
    caption.setPixelSize(11);
    id->setFont(caption);
    QPalette secondary = id->palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    id->setPalette(secondary);
    texts->addWidget(id);
    layout->addLayout(texts);
    layout->addStretch(1);
    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("IgnoreAppRemove"));
    remove_->setAutoRaise(true);
    remove_->setIcon(QPixmap::fromImage(
        SymbolImages::image(QStringLiteral("minus.circle"), 14, palette().color(QPalette::PlaceholderText))));
    remove_->setIconSize(QSize(14, 14));
    remove_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(remove_);
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (service_) {
            service_->removeIgnoreApp(app_);
        }
    });
}
