#include "gui/kit/UserButtonClick.h"

UserButtonClick::UserButtonClick (juce::Button& b, std::function<void()> f)
    : button (&b), onUserClick (std::move (f))
{
    b.addMouseListener (this, false);
    b.addKeyListener (this);
}

UserButtonClick::~UserButtonClick()
{
    if (button != nullptr)
    {
        button->removeKeyListener (this);
        button->removeMouseListener (this);
    }
}

void UserButtonClick::mouseDown (const juce::MouseEvent& e)
{
    pressed = button != nullptr && button->isEnabled() && e.mods.isLeftButtonDown();
    stateAtPress = button != nullptr && button->getToggleState();
}

void UserButtonClick::mouseUp (const juce::MouseEvent&)
{
    // The button clicks in its own mouseUp, which runs before its mouse listeners hear of it.
    const bool clicked = pressed && button != nullptr && button->getToggleState() != stateAtPress;
    pressed = false;
    if (clicked && onUserClick != nullptr)
        onUserClick();
}

bool UserButtonClick::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The button would click asynchronously; it toggles here instead, so that what follows the
    // user runs inside the key event as after a mouse click.
    if (button == nullptr || ! key.isKeyCode (juce::KeyPress::returnKey) || ! button->isEnabled()
        || ! button->getClickingTogglesState())
        return false;
    button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
    if (onUserClick != nullptr)
        onUserClick();
    return true;
}
