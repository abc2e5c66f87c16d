#pragma once

#include "Storage/Settings/IgnoreApp.h"

#include <QPointer>
#include <QWidget>

class IgnoreAppsService;
class QToolButton;

// One ignored application: its icon (the generic application icon when none
// is found), its stored name over its desktop id, and a button that takes it
// off the list at once.
class IgnoreAppRow : public QWidget {
    Q_OBJECT
public:
    IgnoreAppRow(IgnoreApp app, IgnoreAppsService* service, QWidget* parent = nullptr);

    const IgnoreApp& app() const { return app_; }
    QToolButton* removeButton() const { return remove_; }
    // Whether the generic application icon stands in for a missing one.
    bool showsPlaceholderIcon() const { return placeholderIcon_; }

private:
    IgnoreApp app_;
    QPointer<IgnoreAppsService> service_;
    QToolButton* remove_;
    bool placeholderIcon_ = false;
};
