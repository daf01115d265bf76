// JUCE looks up some window-manager atoms only if they exist and then uses them even when they
// do not; on a bare X server (xvfb-run runs no window manager) the first editor window would
// fail with BadAtom. Every test executable (TestMain.cpp) and the host test create them first,
// as any window manager would have done. Kept apart from the tests: Xlib's macros clash with
// GoogleTest's names.
#include <initializer_list>
#include <X11/Xlib.h>

void* createWindowManagerAtoms()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
                              "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
        XInternAtom (display, name, False);
    XSync (display, False);
    return display;   // kept open: the atoms then live as long as the test
}

void closeWindowManagerAtoms (void* display)
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

// A stale window (an editor closed while the host still paints it) draws an X error. Xlib's
// default handler ends the process; a host keeps running, so the test host installs a handler
// that ignores the error, as DAWs do. Both JUCE copies in the process (the host's and the
// plug-in's) set and reset the process-wide handler, so this is installed again around every
// editor.
namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

void installForgivingXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
