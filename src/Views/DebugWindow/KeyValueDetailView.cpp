/*
 * Shows a titled list of key/value rows and copies a single value, or the whole list as text or
 * JSON, to the clipboard. New data enters through setContent, which stores it and has rebuild
 * recreate the row widgets; an empty list swaps the scroll area for a placeholder. The copies of
 * the whole list are made from the stored items, not from the widgets. Every copy button ends in
 * the same method, which adds the marker before it writes.
 */
#include "Views/DebugWindow/KeyValueDetailView.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Base/Logging.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "Services/Paste/ClipboardWriter.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

PELU_LOGGING_CATEGORY(lcKeyValue, "keyvaluedetail")

KeyValueDetailView::KeyValueDetailView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    titleLabel_ = new QLabel(this);
    QFont headline = titleLabel_->font();
    headline.setPixelSize(13);
    headline.setBold(true);
    titleLabel_->setFont(headline);
    header->addWidget(titleLabel_);
    header->addStretch(1);
    auto* copyAll = new QPushButton(QStringLiteral("复制全部"), this);
    auto* copyJson = new QPushButton(QStringLiteral("复制 JSON"), this);
    connect(copyAll, &QPushButton::clicked, this, &KeyValueDetailView::copyAllText);
    connect(copyJson, &QPushButton::clicked, this, &KeyValueDetailView::copyAllJSON);
    header->addWidget(copyAll);
    header->addWidget(copyJson);
    layout->addLayout(header);

    placeholder_ = new QWidget(this);
    auto* placeholderLayout = new QVBoxLayout(placeholder_);
    auto* placeholderTitle = new QLabel(QStringLiteral("未选择行"), placeholder_);
    QFont big = placeholderTitle->font();
    big.setPixelSize(17);
    big.setBold(true);
    placeholderTitle->setFont(big);
    placeholderTitle->setAlignment(Qt::AlignCenter);
    auto* placeholderText = new QLabel(QStringLiteral("在左侧选择一行以查看详情"), placeholder_);
    placeholderText->setAlignment(Qt::AlignCenter);
    placeholderLayout->addStretch(1);
    placeholderLayout->addWidget(placeholderTitle);
    placeholderLayout->addWidget(placeholderText);
    placeholderLayout->addStretch(1);
    layout->addWidget(placeholder_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rows_ = new QWidget(scroll_);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setSpacing(8);
    scroll_->setWidget(rows_);
    layout->addWidget(scroll_, 1);
    // items_ is still empty here, so the pane starts out on the placeholder.
    rebuild();
}

// Equal content returns early, so a repeated call with the same data leaves the row widgets, and a
// text selection in them, untouched.
void KeyValueDetailView::setContent(const QString& title, const KeyValueItems& items) {
    if (title == title_ && items == items_) {
        return;
    }
    title_ = title;
    items_ = items;
    rebuild();
}

// isHidden() reads the widget's own flag. isVisible() would also be false while the pane or its
// window is not on screen, so the answer here holds even before the first show.
bool KeyValueDetailView::showsPlaceholder() const {
    return !placeholder_->isHidden();
}

void KeyValueDetailView::rebuild() {
    titleLabel_->setText(title_);
    placeholder_->setVisible(items_.isEmpty());
    scroll_->setVisible(!items_.isEmpty());
    // takeAt() hands over the layout item but not the widget inside it, so both are deleted. The
    // trailing stretch is an item without a widget; deleting its null pointer does nothing, and
    // the stretch is added again below.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const KeyValueItem& item : items_) {
        auto* row = new QWidget(rows_);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* key = new QLabel(item.key, row);
        key->setFixedWidth(140);
        key->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        key->setWordWrap(true);
        QPalette secondary = key->palette();
        QColor text = secondary.color(QPalette::WindowText);
        text.setAlphaF(0.6);
        secondary.setColor(QPalette::WindowText, text);
        key->setPalette(secondary);
        auto* value = new QLabel(item.value, row);
        // Without this, QLabel guesses the format, and a value such as "<b>x</b>" would be
        // rendered as markup instead of shown as it is stored.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        auto* copyButton = new QPushButton(QStringLiteral("复制"), row);
        // The lambda needs its own string: item refers to an element of items_, which the next
        // setContent replaces.
        const QString copied = item.value;
        connect(copyButton, &QPushButton::clicked, this, [this, copied] { copy(copied); });
        rowLayout->addWidget(key, 0, Qt::AlignTop);
        rowLayout->addWidget(value, 1);
        rowLayout->addWidget(copyButton, 0, Qt::AlignTop);
        rowsLayout_->addWidget(row);
        auto* divider = new QFrame(rows_);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        rowsLayout_->addWidget(divider);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    rowsLayout_->addStretch(1);
}

// Rows a=1 and b=2 give "a: 1", a line feed and "b: 2", with no line feed at the end. No rows give
// an empty string.
QString KeyValueDetailView::allText(const KeyValueItems& items) {
    QStringList lines;
    for (const KeyValueItem& item : items) {
        lines.append(item.key + QStringLiteral(": ") + item.value);
    }
    return lines.join(QLatin1Char('\n'));
}

// Values are written as JSON strings, so a value of 1 comes out as "1" in quotes. QJsonObject
// orders its entries by key, so the result can differ from the row order on screen. The trim
// removes the line feed that toJson puts at the end.
QString KeyValueDetailView::allJSON(const KeyValueItems& items) {
    QJsonObject object;
    for (const KeyValueItem& item : items) {
        object.insert(item.key, item.value);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)).trimmed();
}

void KeyValueDetailView::copyAllText() {
    copy(allText(items_));
}

void KeyValueDetailView::copyAllJSON() {
    copy(allJSON(items_));
}

void KeyValueDetailView::copy(const QString& text) {
    ClipboardContent content = ClipboardWriter::textContent(text);
    // The marker must be in the content before the write, so that text and marker reach the
    // clipboard together.
    content.append(ClipboardMarker::format());
    Clipboard::general().write(content);
    // Copied values can be anything a user copied, passwords included: the
    // log names only the length.
    qCInfo(lcKeyValue).noquote() << QStringLiteral("📋 已复制到剪贴板：%1 个字符").arg(text.size());
}
