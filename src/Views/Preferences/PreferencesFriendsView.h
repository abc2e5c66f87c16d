#pragma once

#include <QList>
#include <QWidget>

class FriendAppCard;

// The Friends pane: a short introduction and one card per friend application.
class PreferencesFriendsView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesFriendsView(QWidget* parent = nullptr);

    const QList<FriendAppCard*>& cards() const { return cards_; }

private:
    QList<FriendAppCard*> cards_;
};
