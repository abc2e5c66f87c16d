#include "Models/ClipSpace.h"
#include "Services/Store/ClipSpaceStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Spaces/SpaceIconView.h"
#include "support/Reads.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QString repeatedText(const QString& text, int times) {
    QString result;
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(SpaceIcon, AnEmojiIconIsItsFirstGrapheme) {
    const QString pizza = QStringLiteral("🍕");
    const QString rainbow = QStringLiteral("🏳️‍🌈");
    const QString kiss = QStringLiteral("👩🏻‍❤️‍💋‍👨🏼");
    const QString england = QStringLiteral("🏴󠁧󠁢󠁥󠁮󠁧󠁿");
    const QList<QPair<QString, QString>> cases = {
        {"", ""},
        {pizza, pizza},
        {pizza + QStringLiteral("⭐"), pizza},
        {rainbow + rainbow, rainbow},
        {QStringLiteral("🇺🇳🇫🇷"), QStringLiteral("🇺🇳")},
        {QStringLiteral("1️⃣2️⃣"), QStringLiteral("1️⃣")},
        {england + QStringLiteral("x"), england},
        {kiss + pizza, kiss},
        {QStringLiteral("e\u0301x"), QStringLiteral("e\u0301")},
        {repeatedText(QStringLiteral("a"), 63) + pizza, QStringLiteral("a")},
        {repeatedText(pizza, 100000), pizza},
    };
    for (const auto& [icon, shown] : cases) {
        EXPECT_EQ(emojiIconGrapheme(icon), shown) << shown.toStdString();
    }
    // A first grapheme of scores of combining marks is cut, never inside a
    // surrogate pair.
    for (const QString& mark : {QStringLiteral("\u0301"), QString::fromUcs4(U"\U0001D165")}) {
        const QString cut = emojiIconGrapheme(QStringLiteral("e") + repeatedText(mark, 200));
        EXPECT_TRUE(cut.startsWith(QStringLiteral("e")));
        EXPECT_LE(cut.size(), 64);
        EXPECT_GT(cut.size(), 32);
        EXPECT_TRUE(cut.isValidUtf16());
    }
}

QImage rendered(const ClipSpace& space) {
    SpaceIconView view;
    view.setSpace(space);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    return image;
}

// A space whose stored emoji icon holds 100,000 emoji: the interface reads
// and draws only the first (laying out the whole text kept the interface
// thread busy for seconds on every paint of the bar).
TEST(SpaceIcon, AHugeStoredIconIsReadAndDrawnAsItsFirstEmoji) {
    const QString pizza = QStringLiteral("🍕");
    const QString huge = repeatedText(pizza, 100000);
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    ClipSpaceStorageService spaces(container);
    ClipRecordQueries queries(container);
    const QUuid id = spaces.createSpace(QStringLiteral("Food"), huge, IconType::emoji).result().value();
    const QUuid symbol =
        spaces.createSpace(QStringLiteral("Clock"), QStringLiteral("clock.arrow.circlepath"), IconType::symbol)
            .result()
            .value();

    ASSERT_EQ(queries.spaces().size(), 2);
    EXPECT_EQ(pelutest::elementOrFail(queries.spaces(), 0, QStringLiteral("spaces")).icon, pizza);
    EXPECT_EQ(pelutest::storedSpace(queries, id).icon, pizza);
    EXPECT_EQ(pelutest::storedSpace(queries, symbol).icon, QStringLiteral("clock.arrow.circlepath"));  // symbol names stay whole

    // Drawn: the same picture as the single emoji, whatever a caller hands in.
    const QImage single = rendered(ClipSpace(id, QStringLiteral("Food"), pizza, IconType::emoji));
    EXPECT_EQ(rendered(ClipSpace(id, QStringLiteral("Food"), huge, IconType::emoji)), single);
    EXPECT_NE(rendered(ClipSpace(id, QStringLiteral("Food"), QString(), IconType::emoji)), single);  // "🔵"
}

}  // namespace
