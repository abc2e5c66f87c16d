/*
 * Holds the constant cat sprite tables and looks sheets up by id. Both tables are built on first
 * use and handed out by reference, valid until the process ends. A sheet's number says how many
 * entries from the top of the action table belong to it, so a change to one table can require a
 * change to the other.
 */
#include "Views/Cat/CatSpriteCatalog.h"

namespace CatSpriteCatalog {

// The order here is also the order in which CatSpriteSheet::loadAll loads and returns the sheets.
const QList<CatSpriteSheetDefinition>& sheets() {
    static const QList<CatSpriteSheetDefinition> table{
        {QStringLiteral("original"), QStringLiteral("Original"), QStringLiteral("CatActionsSprite"), 22},
        {QStringLiteral("grey"), QStringLiteral("Grey"), QStringLiteral("CatGreySprite"), 18},
        {QStringLiteral("orange"), QStringLiteral("Orange"), QStringLiteral("CatOrangeSprite"), 18},
        {QStringLiteral("white"), QStringLiteral("White"), QStringLiteral("CatWhiteSprite"), 18},
    };
    return table;
}

// Order matters: each entry sits at the index equal to its row, and CatSpriteSheet::load takes a
// leading run of the list. An action inserted near the top would push "shy" out of the 18 that the
// colour sheets use. Frame count times duration gives one loop: idle takes 10 x 0.12 = 1.2 s at
// normal speed.
const QList<CatSpriteAction>& actions() {
    static const QList<CatSpriteAction> table{
        {0, QStringLiteral("idle"), QStringLiteral("基础待机循环，小猫自然站立。"), 10, 0.12},
        {1, QStringLiteral("idle blink"), QStringLiteral("待机时眨眼，用于降低静止状态的机械感。"), 10, 0.12},
        {2, QStringLiteral("sleeping"), QStringLiteral("侧躺睡觉，可用于长时间无交互状态。"), 4, 0.16},
        {3, QStringLiteral("dance"), QStringLiteral("开心摆动身体，适合成功反馈或庆祝状态。"), 4, 0.16},
        {4, QStringLiteral("sleepy"), QStringLiteral("犯困张望，适合弱提醒或疲惫状态。"), 8, 0.12},
        {5, QStringLiteral("excited"), QStringLiteral("兴奋挥爪，适合积极反馈或等待完成后的提示。"), 12, 0.1},
        {6, QStringLiteral("lying down"), QStringLiteral("趴下休息，语义比 sleeping 更轻。"), 12, 0.12},
        {7, QStringLiteral("sad"), QStringLiteral("失落低头，可用于失败或空结果状态。"), 9, 0.1},
        {8, QStringLiteral("crying"), QStringLiteral("哭泣动作，适合错误或强失败反馈。"), 4, 0.12},
        {9, QStringLiteral("box - peek out"), QStringLiteral("从纸箱探头，适合隐藏内容出现或探索场景。"), 12, 0.1},
        {10, QStringLiteral("box - lying down"), QStringLiteral("纸箱内趴伏，用于休息或低活动状态。"), 4, 0.16},
        {11, QStringLiteral("box - wag tail"), QStringLiteral("纸箱内摇尾巴，适合轻量等待或温和反馈。"), 4, 0.16},
        {12, QStringLiteral("surprised"), QStringLiteral("惊讶抖动，适合突发提示或状态变化。"), 12, 0.1},
        {13, QStringLiteral("eating"), QStringLiteral("进食动作，可用于处理中或补充能量类语义。"), 15, 0.08},
        {14, QStringLiteral("waiting"), QStringLiteral("坐姿等待，适合普通加载或排队状态。"), 6, 0.14},
        {15, QStringLiteral("refusing"), QStringLiteral("拒绝或摇摆表达，用于不可执行或取消语义。"), 13, 0.09},
        {16, QStringLiteral("angry"), QStringLiteral("生气脸红，适合严重失败或警告反馈。"), 9, 0.12},
        {17, QStringLiteral("shy"), QStringLiteral("害羞伸展，可用于温和确认或可爱反馈。"), 12, 0.1},
        {18, QStringLiteral("disdain"), QStringLiteral("低头不屑，适合否定或不满意状态。"), 4, 0.16},
        {19, QStringLiteral("licking"), QStringLiteral("舔舐整理，适合轻松待机或恢复状态。"), 11, 0.1},
        {20, QStringLiteral("sick - IV drip"), QStringLiteral("打点滴生病，适合异常、恢复或受限状态。"), 5, 0.14},
        {21, QStringLiteral("sick - fever"), QStringLiteral("发烧不适，适合错误后的弱化或故障状态。"), 4, 0.16},
    };
    return table;
}

// Compares ids exactly, including case, and returns a copy, so the caller holds no reference into
// the table.
std::optional<CatSpriteSheetDefinition> sheet(const QString& id) {
    for (const CatSpriteSheetDefinition& definition : sheets()) {
        if (definition.id == id) {
            return definition;
        }
    }
    return std::nullopt;
}

QString resourceName(const QString& sheetID) {
    const auto definition = sheet(sheetID);
    return definition ? definition->resourceName : QString();
}

}  // namespace CatSpriteCatalog
