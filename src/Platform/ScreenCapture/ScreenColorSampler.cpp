/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "Platform/ScreenCapture/ScreenColorSampler.h"

ScreenColorSampler::~ScreenColorSampler() = default;
