#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

// One colour choice of the cat pane: the colour's first "idle blink" frame
// enlarged to 64 x 64 (nearest neighbour) above its name, outlined when it
// is the chosen colour. `isCatEnabled` dims the name and the outline while
// the cat is off.
class CatCompanionVariantButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CatCompanionVariantButton(QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);
    bool isCatEnabled() const { return isCatEnabled_; }
    void setCatEnabled(bool enabled);

    // Where the preview is drawn, in the button's coordinates.
    QRect imageRect() const;

    static constexpr int imageSide = 64;
    static constexpr int imageOffsetX = 8;
    static constexpr int spacing = 6;
    static constexpr int verticalPadding = 10;
    static constexpr int horizontalPadding = 8;
    static constexpr double cornerRadius = 8;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont captionFont() const;

    QString title_;
    QImage image_;
    bool isSelected_ = false;
    bool isCatEnabled_ = true;
};
