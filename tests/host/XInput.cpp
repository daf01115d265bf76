// Real X input and pixels for the host test: clicks through the XTest extension (as a mouse
// would send them, to whichever window lies under the point, the plug-in's own included) and
// the colour of one screen pixel. Kept apart from the tests: Xlib's macros clash with
// GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <string>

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

// The top-level window (a child of the root window) that shows at a screen point, or 0: the
// window a click there goes to.
unsigned long xTopLevelWindowAt (int screenX, int screenY)
{
    auto* d = display();
    if (d == nullptr)
        return 0;
    const auto root = DefaultRootWindow (d);
    Window child = 0;
    int x = 0, y = 0;
    if (! XTranslateCoordinates (d, root, root, screenX, screenY, &x, &y, &child))
        return 0;
    return (unsigned long) child;
}

// A window's title, for naming a window that covers the editor.
std::string xWindowName (unsigned long window)
{
    auto* d = display();
    char* name = nullptr;
    if (d == nullptr || window == 0 || XFetchName (d, (Window) window, &name) == 0 || name == nullptr)
        return {};
    std::string result (name);
    XFree (name);
    return result;
}
