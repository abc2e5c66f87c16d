#include "Views/Preferences/IgnoreAppRow.h"

#include "Services/Capture/IgnoreAppsService.h"
#include "Utils/Images/AppIconProvider.h"
#include "Utils/Images/SymbolImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

IgnoreAppRow::IgnoreAppRow(IgnoreApp app, IgnoreAppsService* service, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), service_(service) {
    setObjectName(QStringLiteral("IgnoreAppRow"));
    setMinimumHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setAlignment(Qt::AlignCenter);
    const QImage image = AppIconProvider::icon(app_.appId);
    if (!image.isNull()) {
        // Drawn at the screen's pixel density: 24 points are 48 pixels at a
        // ratio of 2, and the pixmap must say so or it shows at twice the size.
        const qreal ratio = devicePixelRatioF();
        QImage scaled = image.scaled(QSize(24, 24) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        icon->setPixmap(QPixmap::fromImage(scaled));
    } else {
        placeholderIcon_ = true;
        icon->setPixmap(QPixmap::fromImage(
            SymbolImages::image(QStringLiteral("questionmark.app"), 22, palette().color(QPalette::PlaceholderText))));
    }
    layout->addWidget(icon);
    auto* name = new QLabel(app_.name, this);
    name->setToolTip(app_.appId);
    layout->addWidget(name);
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
