// Tells the user's own clicks on a toggle button apart from the clicks JUCE sends whenever code
// sets the button's state: a parameter attachment calls onClick for every change of its
// parameter (host automation, a MIDI CC, a kit or state load, a re-bind), so what must follow the
// user alone (copying to the selected layers or pads, bringing a view to the front) runs here
// instead. A left press released over the button, and the Return key on the focused button,
// count; the function runs inside that mouse or key event, after the button has toggled and its
// attachment has set the parameter. It may outlive its button (a panel's base class holding
// one for a button of the panel itself). Message thread only.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class UserButtonClick final : private juce::MouseListener, private juce::KeyListener
{
public:
    UserButtonClick (juce::Button& button, std::function<void()> onUserClick);
    ~UserButtonClick() override;

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

    juce::Component::SafePointer<juce::Button> button;
    std::function<void()> onUserClick;
    bool pressed = false, stateAtPress = false;

    JUCE_DECLARE_NON_COPYABLE (UserButtonClick)
};
