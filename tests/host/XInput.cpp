// Real X input and pixels for the host test: clicks through the XTest extension (as a mouse
// would send them, to whichever window lies under the point, the plug-in's own included) and
// the colour of one screen pixel. Kept apart from the tests: Xlib's macros clash with
// GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* display()
{
    static Display* const d = XOpenDisplay (nullptr);
    return d;
}
} // namespace

bool xClickAt (int screenX, int screenY)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    XTestFakeMotionEvent (d, -1, screenX, screenY, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, False, 30);
    XSync (d, False);
    return true;
}

// Moves the pointer without a click (to take it off a control whose hover colour a check reads).
bool xMoveTo (int screenX, int screenY)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    XTestFakeMotionEvent (d, -1, screenX, screenY, CurrentTime);
    XSync (d, False);
    return true;
}

// The size of the screen in pixels; false without a display.
bool xScreenSize (int& width, int& height)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    width = DisplayWidth (d, DefaultScreen (d));
    height = DisplayHeight (d, DefaultScreen (d));
    return true;
}

// 0xRRGGBB of the screen at a point, or -1 without a display.
long xPixelAt (int screenX, int screenY)
{
    auto* d = display();
    if (d == nullptr)
        return -1;
    XImage* image = XGetImage (d, DefaultRootWindow (d), screenX, screenY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    const long pixel = (long) (XGetPixel (image, 0, 0) & 0xffffff);
    XDestroyImage (image);
    return pixel;
}
