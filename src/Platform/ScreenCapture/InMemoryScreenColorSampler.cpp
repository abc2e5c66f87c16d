/*
 * Holds the handler of the latest show() until pick() or cancel() answers it. finish() empties the
 * stored handler before the call, so a handler may itself call show() again.
 */
#include "Platform/ScreenCapture/InMemoryScreenColorSampler.h"

void InMemoryScreenColorSampler::show(Handler handler)
{
    ++shows;
    pending = std::move(handler);
}

void InMemoryScreenColorSampler::pick(const QColor &color)
{
    finish(color);
}

void InMemoryScreenColorSampler::cancel()
{
    finish(std::nullopt);
}

void InMemoryScreenColorSampler::finish(std::optional<QColor> color)
{
    Handler handler = std::move(pending);
    pending = nullptr;
    if (handler)
        handler(color);
}
