// The display's own pointer, which every test on one X server shares. Another test process (a
// knob that hides the cursor while dragged puts it back where the drag began) moves it onto the
// place where every test's editor window lies, and the window under it then gets real motion,
// enter and leave events in the middle of a driver's gesture. Free functions over an Xlib
// connection of their own (Xlib's macros clash with GoogleTest's names); message thread.
#pragma once

namespace RealPointer
{
    // The window (a peer's native handle) takes no input from the display's pointer: it falls
    // through to what lies below. Events a test sends through the peer arrive as before.
    void keepOut (void* nativeWindow);
    // Moves the display's pointer to a point of the screen and waits until the server has done
    // it, as another process on the same display does.
    void warpTo (int screenX, int screenY);
}
