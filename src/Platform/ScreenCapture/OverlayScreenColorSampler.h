#pragma once

#include "Platform/ScreenCapture/ScreenColorSampler.h"

#include <QList>
#include <QPointer>

class ScreenColorOverlay;

// The sampler of this desktop: takes a still image of every screen, covers each
// screen with a ScreenColorOverlay and ends every overlay as soon as one of them
// picks or cancels.
class OverlayScreenColorSampler : public ScreenColorSampler {
public:
    ~OverlayScreenColorSampler() override;

    void show(Handler handler) override;

    // The open overlays (tests drive them).
    QList<ScreenColorOverlay *> overlays() const;

private:
    void finish(std::optional<QColor> color);
    void closeOverlays();

    QList<QPointer<ScreenColorOverlay>> open;
    Handler pending;
};
