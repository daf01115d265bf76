/*
 * Draws a layer's button and translates presses into appState signals for the parent component.
 * The signals are written first and the event is forwarded afterwards, because the page reads and
 * clears them while handling that same event. The base class's mouse handlers aren't called, so
 * the toggle state changes only when set from outside. Painting combines that state with two
 * button properties, drag target and multi-selection, which the page's click handling also writes.
 */
#include "gui/pads/LayerToggleButton.h"
#include "gui/kit/TextButton.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

LayerToggleButton::LayerToggleButton (RimbaltoAudioProcessor& p, InfoLabel& infoLabel, const juce::String& text)
    : TextButton (p, &infoLabel, text), appState (p.getAppState()), skins (p.skinManager)
{
    setTooltip (tooltipText());
}

juce::String LayerToggleButton::tooltipText()
{
    return juce::String ("CTRL") + " + Left-click to add/remove from multi-selection or Right-click to select all, "
           "Middle-click to delete, Shift + Left/Right-click to mute/solo, drag to Pad to move (+ " + "ALT"
           + " to copy), Right-click to view menu";
}

void LayerToggleButton::mouseDown (const juce::MouseEvent& e)
{
    appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    // The index tells the page which button was hit, so it has to be stored before the event is
    // forwarded.
    appState.setProperty (StateIds::layerButtonClicked, layerIndex, nullptr);

    // The middle button is tested first, so CTRL + middle asks for deletion and leaves the
    // selection alone.
    if (e.mods.isMiddleButtonDown())
    {
        appState.setProperty (StateIds::layerButtonDelete, true, nullptr);
    }
    else if (e.mods.isCommandDown())
    {
        if (e.mods.isLeftButtonDown())
        {
            appState.setProperty (StateIds::layerButtonMultiSelectToggle, true, nullptr);
            // The property is flipped here, and the page then rebuilds the pad's selection from
            // the properties of all used slots. Flipping it after the forward would make the page
            // count the old state.
            getProperties().set (StateIds::layerButtonIsInMultiselection, ! (bool) getProperties()[StateIds::layerButtonIsInMultiselection]);
        }
        else if (e.mods.isRightButtonDown())
        {
            appState.setProperty (StateIds::layerButtonSelectAll, true, nullptr);
        }
    }

    // Coordinates are converted to the parent's, since the page compares them with its own areas.
    if (auto* page = getParentComponent())
        page->mouseDown (e.getEventRelativeTo (page));
}

void LayerToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    // A CTRL press edits the selection, so moving the mouse during one never reaches the page's
    // drag start.
    if (e.mods.isLeftButtonDown() && ! e.mods.isCommandDown())
        if (auto* page = getParentComponent())
            page->mouseDrag (e.getEventRelativeTo (page));
}

void LayerToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (auto* page = getParentComponent())
        page->mouseUp (e.getEventRelativeTo (page));
}

void LayerToggleButton::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isCommandDown() && e.mods.isLeftButtonDown())
        if (auto* page = getParentComponent())
            page->mouseUp (e.getEventRelativeTo (page));
}

void LayerToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool dark = ! skins.getCurrentSkin().lightTheme;
    const auto base = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    auto accent = findColour (juce::TextButton::buttonOnColourId);
    juce::Colour outline;
    if (isEnabled())
    {
        outline = accent.withMultipliedAlpha (0.5f);
    }
    else
    {
        outline = findColour (juce::TextButton::textColourOffId);
        // A disabled button takes the plain text colour at a quarter of its opacity, so 0.8
        // becomes 0.2, for the outline and the accent alike.
        outline = outline.withAlpha (outline.getFloatAlpha() * 0.25f);
        accent = outline;
    }
    // The tint moves away from the background: lighter on dark skins, darker on light ones.
    const auto tint = dark ? outline.brighter (0.4f) : outline.darker (0.4f);

    juce::Colour fill = base, line = outline;
    // Active and drag target share the strong fill and are tested before the multi-selection, so
    // an active button that is also selected looks active; the weaker fill marks the other
    // selected ones.
    if (getToggleState() || (bool) getProperties()[StateIds::layerButtonMouseOverDragging])
    {
        fill = tint.withAlpha (0.6f);
        line = findColour (juce::TextButton::buttonOnColourId);
    }
    else if ((bool) getProperties()[StateIds::layerButtonIsInMultiselection])
    {
        fill = tint.withAlpha (0.2f);
        line = findColour (juce::TextButton::buttonOnColourId);
    }

    // The half-pixel inset keeps the 1-pixel stroke, which is centred on the path, inside the
    // button's bounds.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    juce::Path shape;
    // A corner is rounded only if neither edge meeting there touches a neighbour. A button
    // connected only on its right has round left corners and square right ones.
    shape.addRoundedRectangle (area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()),
                               2.0f, 2.0f, ! isConnectedOnLeft() && ! isConnectedOnTop(), ! isConnectedOnRight() && ! isConnectedOnTop(),
                               ! isConnectedOnLeft() && ! isConnectedOnBottom(), ! isConnectedOnRight() && ! isConnectedOnBottom());
    g.setColour (fill);
    g.fillPath (shape);
    g.setColour (line);
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    juce::Colour textColour;
    if (! isEnabled())
    {
        textColour = findColour (juce::TextButton::textColourOffId);
        textColour = textColour.withAlpha (textColour.getFloatAlpha() * 0.25f);
    }
    else
    {
        // On the strong fill of an active button the text is plain white or black for contrast; a
        // mere drag target keeps the accent colour.
        textColour = getToggleState() ? (dark ? juce::Colours::white : juce::Colours::black) : accent;
    }

    auto& lf = getLookAndFeel();
    const auto font = lf.getTextButtonFont (*this, getHeight());
    g.setFont (font);
    g.setColour (textColour);
    ::TextButton::drawFittedLabel (g, *this, 2);
}
