#pragma once

#include "Platform/ScreenCapture/ScreenColorSampler.h"

// A sampler for tests: remembers the handler of each show() until the test answers
// with pick() or cancel().
class InMemoryScreenColorSampler : public ScreenColorSampler {
public:
    void show(Handler handler) override;

    int showCount() const { return shows; }
    bool isOpen() const { return static_cast<bool>(pending); }
    void pick(const QColor &color);
    void cancel();

private:
    void finish(std::optional<QColor> color);
    Handler pending;
    int shows = 0;
};
