/*
 * Fills the pane's scrolling column with the introduction and then a card for each entry of
 * friendApps(), in that list's order. The texts set here are looked up once, while the pane is
 * built.
 */
#include "Views/Preferences/PreferencesPaneColumn.h"
#include "Views/Preferences/PreferencesFriendsView.h"

#include "Utils/Localization/L10n.h"
#include "Views/Preferences/FriendAppCard.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

PreferencesFriendsView::PreferencesFriendsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreferencesFriendsView"));
    const PreferencesPaneColumn pane = PreferencesPaneColumn::install(this, 12);
    QWidget* content = pane.content;
    QVBoxLayout* column = pane.column;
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
    // Takes up the spare height, so the cards stay together at the top.
    column->addStretch(1);
}
