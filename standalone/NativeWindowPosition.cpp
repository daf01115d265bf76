/*
 * Translates the window's own origin into root-window coordinates over a separate X connection,
 * then into JUCE's logical ones.
 */
#include "standalone/NativeWindowPosition.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
#endif

std::optional<juce::Point<int>> getNativeWindowPosition (const juce::Component& desktopWindow)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = desktopWindow.getPeer();
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return std::nullopt;

    // A connection of its own, opened once: the question needs no state of JUCE's.
    static Display* const display = XOpenDisplay (nullptr);
    // A failed open is remembered too, so later calls return null without trying again.
    if (display == nullptr)
        return std::nullopt;

    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    int x = 0, y = 0;
    ::Window child = 0;

    if (! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
        return std::nullopt;

    // X answers in physical pixels: on a single display at scale 2, (200, 100) becomes (100, 50).
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> { x, y });
   #else
    juce::ignoreUnused (desktopWindow);
    return std::nullopt;
   #endif
}
