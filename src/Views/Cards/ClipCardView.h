#pragma once

#include "Utils/Images/KeptImage.h"
#include "Views/Cards/CardFooterView.h"
#include "Views/Cards/ClipCardSnapshot.h"
#include "Views/Cards/FilePathTitleRenderer.h"
#include "Views/Cards/PillTextView.h"
#include "Views/Cards/VariableRoundedColorView.h"
#include "Views/Cards/CardImageDrawingView.h"
#include "Views/Cards/MosaicBackgroundView.h"
#include "Views/Cards/RoundedFillView.h"
#include "Views/Cards/RoundedImageContainerView.h"
#include "Views/Cards/VideoDurationBadgeView.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>
#include <variant>

class QTextDocument;

// One clip card of the grid, 248 x 224: the content area on top and a
// 50-point footer, painted from an immutable snapshot. The view takes no
// mouse events (they reach the cell below it). An unchanged snapshot costs
// almost nothing; a new snapshot of the same content shape updates the
// content in place; another shape rebuilds it.
//
// The widget keeps its last rendering: a repaint of a card whose snapshot,
// selection, relative date, size and pixel ratio are unchanged (a card that
// moved in the grid, a card beneath a neighbour's repaint) copies it instead
// of drawing the card again. The rendering goes when the card is hidden.
class ClipCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 248;
    static constexpr int cardHeight = 224;
    static constexpr int contentHeight = 174;
    static constexpr int footerHeight = 50;
    static constexpr double cornerRadius = 20;
    static constexpr double shadowRadius = 10;
    static constexpr double shadowOffsetY = 5;

    // A text label: one or more lines, clipped, the last line truncated
    // when `truncatesTail`.
    struct Label {
        QRectF frame;
        QString text;
        QFont font;
        QColor color;
        Qt::Alignment alignment = Qt::AlignLeft;
        int maxLines = 0;  // 0: unlimited
        bool wraps = true;
        bool truncatesTail = true;
    };
    // A file title: the path part then the name, in two styles.
    struct PathTitle {
        QRectF frame;
        FilePathTitleRenderer::Title title;
        FilePathTitleRenderer::Style style;
        int maxLines = 1;
    };
    // Formatted text over an optional background, inset by 10 points.
    struct RichText {
        QRectF frame;
        std::shared_ptr<QTextDocument> document;
        std::optional<QColor> backgroundColor;
        ColorScheme scheme = ColorScheme::light;
    };
    struct Symbol {
        QRectF frame;
        QImage image;
    };
    using Element = std::variant<Label, PathTitle, RichText, Symbol, RoundedFillView, MosaicBackgroundView,
                                 CardImageDrawingView, RoundedImageContainerView, PillTextView,
                                 VariableRoundedColorView, VideoDurationBadgeView>;

    explicit ClipCardView(QWidget* parent = nullptr);
    ~ClipCardView() override;

    // Applies a snapshot; the only operation callers use.
    void configure(std::shared_ptr<const ClipCardSnapshot> snapshot, bool isSelected);

    const std::shared_ptr<const ClipCardSnapshot>& snapshot() const { return m_snapshot; }
    bool isSelected() const { return m_isSelected; }
    // What the content area draws, in order.
    const QList<Element>& contentElements() const { return m_elements; }
    const CardFooterView& footerView() const { return m_footer; }
    // How often the content was rebuilt and the card's look applied.
    int contentRebuildCount() const { return m_rebuildCount; }
    int layerConfigurationCount() const { return m_layerConfigurationCount; }
    QColor borderColor() const { return m_borderColor; }
    ColorScheme appearance() const { return m_appearance; }

    // The card's drop shadow for the scheme, to be drawn by the host behind
    // the card at the returned offset (the card itself paints only inside
    // its bounds). Rendered once per scheme.
    static const QImage& shadowImage(ColorScheme scheme);
    static QPointF shadowImageOffset();

    // Draws the whole card into a painter at the origin (hosts that paint
    // cards themselves, and the widget's kept rendering).
    void render(QPainter& painter) const;

    // Renderings of this card made for its paint events (each one draws the
    // whole card; a repaint from the kept rendering is not counted).
    int renderCount() const { return m_renderCount; }
    // Whether a rendering is kept, and dropping it (a card put aside for reuse).
    bool hasCachedRendering() const { return !m_rendering.isNull(); }
    const QImage& cachedRendering() const { return m_rendering.current(); }
    void releaseCachedRendering();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A hidden card (the panel hidden, a cell put aside) keeps no rendering.
    void hideEvent(QHideEvent* event) override;

private:
    void configureLayer(ColorScheme scheme, bool isSelected);
    // render(), where `replacesPixels`: the background image replaces what the
    // painter's device holds instead of being drawn over it.
    void render(QPainter& painter, bool replacesPixels) const;
    void invalidateRendering();
    bool updateReusableContent(const CardContentSnapshot& content, ColorScheme scheme);
    bool updatePlainTextContent(const QString& text, bool isMonospaced, ColorScheme scheme);
    void rebuildContentSubviews();
    void addContent(const CardContentSnapshot& content, ColorScheme scheme);
    void addTextContent(const QString& text, bool isMonospaced);
    void addImageContent(const CardContentSnapshot::Image& image, ColorScheme scheme);
    void addLinkContent(const CardContentSnapshot::Link& link, ColorScheme scheme);
    void addColorContent(const CardContentSnapshot::Color& color, ColorScheme scheme);
    void addMultipleFilesContent(const QList<MultipleFileSnapshot>& files, ColorScheme scheme);
    void addFilePathTitle(const QString& pathPrefix, const QString& filename, double y, int lineLimit,
                          ColorScheme scheme);
    RichText richTextElement(const RichTextCardPayload& payload, ColorScheme scheme) const;

    std::shared_ptr<const ClipCardSnapshot> m_snapshot;
    // The icon theme's generation when the content was configured.
    int m_iconGeneration = 0;
    bool m_isSelected = false;
    QList<Element> m_elements;
    CardFooterView m_footer;
    // Index into m_elements of the reusable element of the current content, or -1.
    int m_reusablePlainTextLabel = -1;
    int m_reusableRichTextView = -1;
    int m_reusableEmptyFilesLabel = -1;
    int m_rebuildCount = 0;
    int m_layerConfigurationCount = 0;
    bool m_layerConfigured = false;
    QColor m_backgroundColor;
    QColor m_borderColor = Qt::transparent;
    ColorScheme m_appearance = ColorScheme::light;
    // The kept rendering, at the device pixel ratio it was made for; stale
    // after a change until the next paint draws the card into it again. Its
    // buffers come from and go back to the CardRenderingPool.
    KeptImage m_rendering;
    bool m_countedShown = false;
    int m_renderCount = 0;
};
