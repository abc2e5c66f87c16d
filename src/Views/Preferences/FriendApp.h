#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// An application by friends, recommended in the Friends pane.
struct FriendApp {
    QString name;
    QString description;
    QString iconAsset;  // image name in the asset catalogue
    QUrl storeURL;
};

// The recommended applications, in the order shown.
const QList<FriendApp>& friendApps();
