/*
 * Makes sure that an X11 window manager runs for tests that need one. The object holds its own
 * connection to the display, apart from JUCE's, and asks the root window whether a manager is
 * present. Only when none answers does it start openbox, and only that process is ended by the
 * destructor.
 */
#include "TestWindowManager.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <algorithm>

namespace
{
    Display* asDisplay (void* display)  { return static_cast<Display*> (display); }
}

TestWindowManager::TestWindowManager()
{
    display = XOpenDisplay (nullptr);
    if (display == nullptr || isRunning())
        return;

    // With no stream flags the output is not captured, so openbox cannot stall on a pipe that
    // nobody reads.
    if (! openbox.start ("openbox --sm-disable", 0))
        return;

    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Waits until openbox has announced itself, but gives up as soon as its process ends or 20
    // seconds have passed.
    while (! isRunning() && openbox.isRunning() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TestWindowManager::~TestWindowManager()
{
    if (openbox.isRunning())
    {
        openbox.kill();
        openbox.waitForProcessToFinish (5000);
    }
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool TestWindowManager::isRunning() const
{
    if (display == nullptr)
        return false;

    auto* const x = asDisplay (display);
    // True means "only if it exists": None tells that no client has ever created this atom on the
    // server.
    const auto check = XInternAtom (x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;

    // The root names the window manager's check window; a window manager that has gone leaves
    // the name behind, but not the window.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window checkWindow = 0;
    if (XGetWindowProperty (x, DefaultRootWindow (x), check, 0, 1, False, XA_WINDOW,
                            &type, &format, &items, &after, &data) == Success
        && data != nullptr && items > 0 && format == 32)
        checkWindow = (::Window) *reinterpret_cast<unsigned long*> (data);
    if (data != nullptr)
        XFree (data);
    if (checkWindow == 0)
        return false;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool exists = false;
    // Looking through the root's children avoids a request on a window that may be gone, which
    // would raise an X error.
    if (XQueryTree (x, DefaultRootWindow (x), &root, &parent, &children, &count) != 0)
        exists = std::find (children, children + count, checkWindow) != children + count;
    if (children != nullptr)
        XFree (children);
    return exists;
}

void TestWindowManager::moveFrameAsUser (const juce::Component& desktopWindow, juce::Point<int> framePosition) const
{
    auto* peer = desktopWindow.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    XMoveWindow (asDisplay (display), (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                 framePosition.x, framePosition.y);
    XSync (asDisplay (display), False);
}
