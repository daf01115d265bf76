/*
 * Gives a JUCE button its info text, its MIDI-learn menu and its parameter binding, working on the
 * button through a reference. The button class forwards its mouse events here, and the answer of
 * routeMouseDown() decides whether JUCE's own handling runs. Name, toggle state and enablement are
 * read from the button when needed, so later changes to it are picked up. The learn menu answers
 * asynchronously, after the call that opened it has returned.
 */
#include "gui/kit/ButtonExtra.h"
#include "gui/kit/InfoLabel.h"
#include "gui/kit/MidiLearnMenu.h"
#include "gui/kit/ControlType.h"
#include "core/RimbaltoAudioProcessor.h"

ButtonExtra::ButtonExtra (juce::Button& ownerButton, RimbaltoAudioProcessor& p, InfoLabel* infoLine, int type)
    : processor (p), skinManager (p.skinManager), midiManager (p.midiManager), owner (ownerButton),
      infoLabel (infoLine), controlType (type)
{
}

ButtonExtra::~ButtonExtra()
{
    // The attachment listens to the button, so it must go while the button still exists. As a
    // second base this object is destroyed before the JUCE button, which is the first.
    attachment.reset();
}

ControlInfo& ButtonExtra::getControlInfo()
{
    const auto texts = readControlInfo (owner);
    info.object = texts.object;
    info.function = texts.function;

    // Once false, the flag is not evaluated again. Mouse moves ask only for an enabled button, so
    // on that path only a button that does not toggle clears it.
    if (showValue)
        showValue = owner.isEnabled() && owner.getClickingTogglesState();

    info.value = showValue ? juce::String (owner.getToggleState() ? "ON" : "OFF") : juce::String();
    return info;
}

juce::PopupMenu ButtonExtra::buildMidiLearnMenu() const
{
    juce::PopupMenu menu;
    if (! isLearnable (controlType, owner.getName()))
        return menu;

    // A popup menu is not a child of the button and would not inherit its look.
    menu.setLookAndFeel (&owner.getLookAndFeel());
    MidiLearnMenu::addItems (menu, midiManager, owner.getName(), controlType);
    return menu;
}

void ButtonExtra::handleMidiLearnChoice (int itemId)
{
    // The choice arrives later and this method can also be called directly, so the test made while
    // building the menu is repeated with the button's present name.
    if (isLearnable (controlType, owner.getName()))
        MidiLearnMenu::handleChoice (itemId, midiManager, owner.getName(), controlType);
}

void ButtonExtra::showMidiLearnMenu()
{
    auto menu = buildMidiLearnMenu();
    // An empty menu is how buildMidiLearnMenu() reports a button that cannot be learned.
    if (menu.getNumItems() == 0)
        return;

    // The owner is this object's other half: while the pointer lives, so does this.
    juce::Component::SafePointer<juce::Button> alive (&owner);
    // JUCE also runs the callback when the menu is closed without a choice; the item id is then 0
    // and is passed on like the others.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withParentComponent (processor.getActiveEditor())
                            .withTargetComponent (&owner),
                        [this, alive] (int itemId)
                        {
                            if (alive != nullptr)
                                handleMidiLearnChoice (itemId);
                        });
}

void ButtonExtra::attachToParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId)
{
    // Dropping the old binding first keeps two attachments from listening to the button at once,
    // and leaves the button unbound when the id is unknown.
    attachment.reset();
    if (auto* parameter = parameters.getParameter (parameterId))
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, owner, parameters.undoManager);
}

void ButtonExtra::attachToParameter (juce::RangedAudioParameter* parameter)
{
    // No undo manager is passed here, so changes made through this binding cannot be undone.
    attachment.reset();
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, owner);
}

void ButtonExtra::showInfoOnMouseMove()
{
    if (infoLabel != nullptr && owner.isEnabled())
        infoLabel->showInfo (getControlInfo());
}

bool ButtonExtra::routeMouseDown (const juce::MouseEvent& e)
{
    // A right press is kept from the JUCE button, so opening the menu cannot also toggle it. With
    // both mouse buttons down, the right one wins.
    if (e.mods.isRightButtonDown())
    {
        if (owner.isEnabled())
            showMidiLearnMenu();
        return false;
    }

    return e.mods.isLeftButtonDown();
}

void ButtonExtra::paintButtonBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool isButtonDown,
                                         ButtonOutlineAlphas alphas)
{
    const auto& properties = button.getProperties();
    const bool hide = static_cast<bool> (properties.getWithDefault ("hideBackground", false));
    const bool hasOn = static_cast<bool> (properties.getWithDefault ("hasOnImage", false));
    const auto textOff = button.findColour (juce::TextButton::textColourOffId);

    auto fill = colour;
    auto outline = textOff.withAlpha (alphas.normal);

    // A button that is on ignores the pressed state. With an on-image it loses its fill and keeps
    // the text-coloured outline; without one, both fill and outline take the full colour.
    if (button.getToggleState())
    {
        if (hasOn)
            fill = juce::Colours::transparentBlack;
        else
            outline = colour;
    }
    else
    {
        if (isButtonDown)
            outline = outline.withAlpha (alphas.pressed);
        fill = hide ? juce::Colours::transparentBlack : colour.withAlpha (0.6f);
    }

    // This comes last because it overrides the choices above: a disabled button looks the same
    // whether on or off.
    if (! button.isEnabled())
    {
        fill = juce::Colours::transparentBlack;
        outline = textOff.withAlpha (alphas.disabled);
    }

    const auto bounds = button.getLocalBounds().toFloat();
    // A 1 pixel stroke is centred on its path, so the half-pixel inset keeps it inside: at a width
    // of 40 the path runs from 0.5 to 39.5 and the stroke covers 0 to 40.
    const juce::Rectangle<float> r (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                    juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    constexpr float corner = 2.0f;

    if (button.isConnectedOnLeft() || button.isConnectedOnRight())
    {
        const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
        juce::Path path;
        // The flags are top left, top right, bottom left, bottom right. The left button of a
        // joined pair is connected on its right, so it keeps only its two left corners round.
        path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                                  ! left, ! right, ! left, ! right);
        g.setColour (fill);
        g.fillPath (path);
        if (! hide)
        {
            g.setColour (outline);
            g.strokePath (path, juce::PathStrokeType (1.0f));
        }
        return;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, corner);
    if (! hide)
    {
        g.setColour (outline);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
}
