// X events that Xlib has read into its queue while the program waited for a reply reach the
// main window although nothing more arrives on the connection: a window manager's close request
// read that way closes the idle program (it saves the instrument's state) instead of waiting
// for the next mouse move.
// GoogleTest before the X headers, whose macros (Bool, None) would clash with it.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "standalone/StandaloneFilterWindow.h"
#include "StandaloneTestSupport.h"

namespace Keys = StandaloneSettingsKeys;

namespace
{
    // What a window manager's close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW. Sent on
    // the program's own connection and followed by a round trip, it ends up in Xlib's queue
    // with nothing left to read on the socket, as when a repaint's completion check or any
    // other request with a reply comes just after the window manager's message.
    void queueCloseRequestAlreadyRead (::Display* display, ::Window window)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XSync (display, False);
    }

    int eventsAlreadyRead (::Display* display)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        return XEventsQueued (display, QueuedAlready);
    }
}

using XEventQueueWakeTest = StandaloneShellTest;

TEST_F (XEventQueueWakeTest, ACloseRequestAlreadyReadClosesTheIdleWindow)
{
    auto window = std::make_unique<juce::StandaloneFilterWindow> ("Rimbalto2", juce::Colours::black,
                                                                   settings.get(), false);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    window->setVisible (true);
    ASSERT_NE (window->getPeer(), nullptr);

    // The window has opened, painted and placed itself: nothing more comes from the server.
    pumpMessages (4000);
    settings->removeValue (Keys::filterState);

    queueCloseRequestAlreadyRead (display, (::Window) (juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
    ASSERT_GT (eventsAlreadyRead (display), 0);

    // Without a test application the close saves the state itself (the application's quit
    // does it otherwise).
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (! settings->containsKey (Keys::filterState) && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (20);

    EXPECT_TRUE (settings->containsKey (Keys::filterState));
    EXPECT_EQ (eventsAlreadyRead (display), 0);
}
