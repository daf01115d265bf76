// Passes the vertical blanks of the window that shows a component to the shared tick
// (core/SharedTicker), so that the editor's displays and the engine's hand-overs tick on the
// wake-ups the window's peer makes for its repaints instead of on wake-ups of their own. Frames
// flow only while the component is in a window; without one the shared tick runs on its own timer.
//
// JUCE's blank attachment follows a component into a window only when its parents change, not
// when the component itself goes on the desktop (a plug-in editor in the host's window), so the
// component calls followWindow() from its paint(): a window that paints has a peer.
//
// It also measures what each frame costs the message thread: from the blank (the displays' tick
// runs first, then JUCE paints what they asked for) to the end of the component's paint, which
// calls framePainted() from paintOverChildren(). The shared tick paces the displays by that cost.
// A paint that no blank started (nothing to time it from) is not counted.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

#include "core/SharedTicker.h"

class DisplayFrameSource final
{
public:
    explicit DisplayFrameSource (juce::Component& shownComponent);

    // [message] From the component's paint(): attaches to the window now showing it, if need be.
    void followWindow();

    // [message] From the component's paintOverChildren(): the frame is painted.
    void framePainted();

private:
    void attach();

    juce::Component& component;
    juce::SharedResourcePointer<SharedTicker> ticker;
    std::optional<juce::VBlankAttachment> attachment;
    juce::ComponentPeer* attachedPeer = nullptr;
    double lastFrameMs = 0.0;
    double frameStartMs = -1.0;   // on the ticker's clock; below 0 while no blank awaits its paint

    JUCE_DECLARE_NON_COPYABLE (DisplayFrameSource)
};
