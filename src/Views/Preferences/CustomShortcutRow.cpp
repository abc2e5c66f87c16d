/*
 * Wires a shortcut recorder to a message label beneath it. The recorder's refused signal fills and
 * shows the label, and its shortcutEdited signal hides it again, so the label's own hidden flag
 * records whether a refusal stands. message() goes by that flag, because the old text stays in the
 * label after it is hidden.
 */
#include "Views/Preferences/CustomShortcutRow.h"

#include "Views/Preferences/ShortcutRecorder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CustomShortcutRow::CustomShortcutRow(const QString& title, const ShortcutName& shortcut, ShortcutRegistry* registry,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CustomShortcutRow"));
    setMinimumHeight(36);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(title, this));
    line->addStretch(1);
    recorder_ = new ShortcutRecorder(shortcut, registry, this);
    line->addWidget(recorder_, 0, Qt::AlignVCenter);
    column->addLayout(line);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("ShortcutRefusal"));
    message_->setWordWrap(true);
    QPalette red = message_->palette();
    red.setColor(QPalette::WindowText, QColor(215, 58, 50));
    message_->setPalette(red);
    QFont small = message_->font();
    small.setPixelSize(11);
    message_->setFont(small);
    message_->setAlignment(Qt::AlignRight);
    message_->hide();
    column->addWidget(message_);
    connect(recorder_, &ShortcutRecorder::refused, this, [this](const QString& text) {
        message_->setText(text);
        message_->show();
    });
    connect(recorder_, &ShortcutRecorder::shortcutEdited, message_, &QLabel::hide);
}

// Asks isHidden() and not isVisible(), since the latter is also false while the row's window is
// off screen, when a refusal may still stand.
QString CustomShortcutRow::message() const { return message_->isHidden() ? QString() : message_->text(); }
