// The parts of a window that the layer's own code reaches: pointer routes and the like.
#pragma once

#include "platform/ui/window.h"

namespace pelmora::ui {

class GestureRecognizer;

class WindowInternals {
public:
    virtual void addRoute(int pointer, GestureRecognizer* recognizer) = 0;
    virtual void removeRoute(int pointer, GestureRecognizer* recognizer) = 0;

protected:
    ~WindowInternals() = default;
};

WindowInternals& windowInternals(Window& window);

} // namespace pelmora::ui
