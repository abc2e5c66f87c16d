#pragma once

#include <QColor>

#include <functional>
#include <optional>

// Lets the user pick one colour anywhere on the screens. show() returns at once;
// the handler is called once, on the main thread, with the picked colour or with
// nothing when the user cancelled.
class ScreenColorSampler {
public:
    using Handler = std::function<void(std::optional<QColor>)>;

    virtual ~ScreenColorSampler();
    virtual void show(Handler handler) = 0;
};
