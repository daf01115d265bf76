#include "support/RealPointer.h"

#include <set>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace
{
    Display* connection()
    {
        // Opened once and kept for the test: a window is shaped right after it is mapped.
        static Display* const display = XOpenDisplay (nullptr);
        return display;
    }
}

void RealPointer::keepOut (void* nativeWindow)
{
    auto* display = connection();
    if (display == nullptr || nativeWindow == nullptr)
        return;

    // Once per window: the driver asks before each event it sends.
    static std::set<void*> shaped;
    if (! shaped.insert (nativeWindow).second)
        return;

    int eventBase = 0, errorBase = 0;
    if (! XShapeQueryExtension (display, &eventBase, &errorBase))
        return;

    // An empty input shape: the window is still drawn, but the pointer never finds it.
    XShapeCombineRectangles (display, (Window) nativeWindow, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XSync (display, False);
}

void RealPointer::warpTo (int screenX, int screenY)
{
    auto* display = connection();
    if (display == nullptr)
        return;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenX, screenY);
    XSync (display, False);
}
