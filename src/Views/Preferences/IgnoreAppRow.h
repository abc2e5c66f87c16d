#pragma once

#include "Storage/IgnoreApp.h"

#include <QPointer>
#include <QWidget>

class IgnoreAppsService;
class QToolButton;

// One ignored application: its icon (a question mark when none is found),
// its stored name and a button that takes it off the list at once.
class IgnoreAppRow : public QWidget {
    Q_OBJECT
public:
    IgnoreAppRow(IgnoreApp app, IgnoreAppsService* service, QWidget* parent = nullptr);

    const IgnoreApp& app() const { return app_; }
    QToolButton* removeButton() const { return remove_; }
    bool showsPlaceholderIcon() const { return placeholderIcon_; }

private:
    IgnoreApp app_;
    QPointer<IgnoreAppsService> service_;
    QToolButton* remove_;
    bool placeholderIcon_ = false;
};
