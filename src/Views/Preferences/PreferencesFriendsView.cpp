#include "Views/Preferences/PreferencesFriendsView.h"

#include "Utils/L10n.h"
#include "Views/Preferences/FriendAppCard.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

PreferencesFriendsView::PreferencesFriendsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreferencesFriendsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* intro = new QLabel(L10n::shared().text(QStringLiteral("prefs.friends_desc")), content);
    QFont font = intro->font();
    font.setPixelSize(12);
    intro->setFont(font);
    intro->setWordWrap(true);
    intro->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(intro);
    column->addSpacing(4);
    for (const FriendApp& app : friendApps()) {
        auto* card = new FriendAppCard(app, content);
        cards_.append(card);
        column->addWidget(card);
    }
    column->addStretch(1);
}
