/*
 * Ties a check box to a login item: a toggle by the user writes through apply(), and refresh()
 * reads the result back.
 */
#include "Views/Preferences/LaunchAtLoginToggle.h"

#include "Platform/LoginItem/LoginItem.h"

#include <QSignalBlocker>

LaunchAtLoginToggle::LaunchAtLoginToggle(LoginItem* loginItem, QWidget* parent)
    : QCheckBox(parent), loginItem_(loginItem ? loginItem : &LoginItem::shared()) {
    setObjectName(QStringLiteral("LaunchAtLoginToggle"));
    refresh();
    connect(this, &QCheckBox::toggled, this, &LaunchAtLoginToggle::apply);
}

void LaunchAtLoginToggle::refresh() {
    // Without the blocker a changed state would emit toggled, and apply() would write to the login
    // item during a mere read.
    const QSignalBlocker blocker(this);
    setChecked(loginItem_->isEnabled());
}

void LaunchAtLoginToggle::showEvent(QShowEvent* event) {
    refresh();
    QCheckBox::showEvent(event);
}

void LaunchAtLoginToggle::apply(bool enabled) {
    loginItem_->setEnabled(enabled);
    // Whatever happened, show the state that is in effect now.
    refresh();
}
