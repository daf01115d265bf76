/*
 * Builds the rows of the interface preferences and binds them to properties of the preference
 * tree, except for the pad colour, which the tab handles itself. A click on the colour row opens
 * the selector, whose change messages arrive in changeListenerCallback and are written to the
 * tree. The tab also listens to the tree, so a colour written elsewhere reaches the row too.
 */
#include "gui/editor/PreferencesUITab.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ColorSelector.h"
#include "pads/PadController.h"

namespace
{
constexpr float labelShare = 0.6f;
}

PreferencesUITab::PreferencesUITab (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PreferencesTabBase (p),
      showTips (p, info, labelShare), previewLayerOnClick (p, info, labelShare), selectPadWithArrowKeys (p, info, labelShare),
      alternate32PadLayout (p, info, labelShare), showOutputOnPad (p, info, labelShare), hideCursorOnKnobs (p, info, labelShare),
      applyPadColorToControls (p, info, labelShare),
      dragAndDropDefault (p, { "Add Layer", "Replace First Layer" }, info, labelShare),
      defaultPadsView (p, { "16 Pads", "32 Pads" }, info, labelShare),
      showOnPad (p, { "None", "Midi Note Name", "Midi Number", "Pad Number", "Group + Number" }, info, labelShare),
      octaveForMiddleC (p, { "2", "3", "4", "5", "6" }, info, labelShare),
      playheadVisibility (p, { "Hidden", "On Ruler", "On Waveform" }, info, labelShare),
      saveKitButtonAction (p, { "Silent Save", "SaveAs Dialog" }, info, labelShare),
      browserDefaultTab (p, { "Kits/Patts", "Samples" }, info, labelShare),
      defaultPadColor (p, info, labelShare)
{
    // The order of the bindings does not set the order on screen; the list in resized() does.
    bindRow (showTips, prefTree, StateIds::ShowTips, "Show Keyboard/Mouse Tips: ");
    bindRow (dragAndDropDefault, prefTree, StateIds::DragAndDropDefault, "Drag&Drop on Pad Default: ");
    bindRow (previewLayerOnClick, prefTree, StateIds::PreviewLayerOnClick, "Preview Layer on Click: ");
    bindRow (selectPadWithArrowKeys, prefTree, StateIds::SelectPadWithArrowKeys, "Select Pad With Arrow Keys: ");
    bindRow (defaultPadsView, prefTree, StateIds::DefaultPadsView, "Default Layout: ");
    bindRow (alternate32PadLayout, prefTree, StateIds::Alternate32PadLayout, "Alternate 32 Pads Layout: ");
    bindRow (showOnPad, prefTree, StateIds::ShowOnPad, "Show on Pad: ");
    bindRow (showOutputOnPad, prefTree, StateIds::ShowOutputOnPad, "Show Output on Pad: ");
    bindRow (octaveForMiddleC, prefTree, StateIds::OctaveForMiddleC, "Middle C Octave: ");
    bindRow (hideCursorOnKnobs, prefTree, StateIds::HideCursorOnKnobs, "Hide Cursor on Knobs: ");
    bindRow (applyPadColorToControls, prefTree, StateIds::ApplyPadColorToControls, "Apply Pad Color To Controls: ");

    // The colour row does not follow the tree through its value: the tab re-reads the colour.
    defaultPadColor.bind (juce::Value(), "Default Pad Color: ");
    defaultPadColor.controlShare = 0.27f;
    addAndMakeVisible (defaultPadColor);
    // An empty Value was bound above, so the stored colour has to be put into the row by hand.
    showPadColour (readColourProperty (prefTree, StateIds::DefaultPadColor, "00000000"));
    defaultPadColor.control.onClick = [this] { openColourSelector(); };

    bindRow (playheadVisibility, prefTree, StateIds::PlayheadVisibility, "Playhead: ");
    bindRow (saveKitButtonAction, prefTree, StateIds::SaveKitButtonAction, "SaveKit Button Action: ");
    bindRow (browserDefaultTab, prefTree, StateIds::BrowserDefaultTab, "Browser Default Tab: ");

    // JUCE ties a listener to this one ValueTree object, not to the data it shares, so the
    // destructor must remove it through the same member.
    prefTree.addListener (this);
}

PreferencesUITab::~PreferencesUITab()
{
    prefTree.removeListener (this);
}

void PreferencesUITab::resized()
{
    // The rows appear from top to bottom in this order. A new row must be added here as well as
    // bound, or it gets no bounds and stays invisible.
    layoutColumn ({ &showTips, &dragAndDropDefault, &previewLayerOnClick, &selectPadWithArrowKeys, &defaultPadsView,
                    &alternate32PadLayout, &showOnPad, &showOutputOnPad, &octaveForMiddleC, &hideCursorOnKnobs,
                    &applyPadColorToControls, &defaultPadColor, &playheadVisibility, &saveKitButtonAction,
                    &browserDefaultTab });
}

void PreferencesUITab::showPadColour (juce::Colour colour)
{
    // Kept beside the row's accent because openColourSelector starts the selector with it.
    padColour = colour;
    defaultPadColor.control.setAccentColour (colour);
}

void PreferencesUITab::openColourSelector()
{
    // Showing the colour is announced: the first change message stores the current colour in
    // its full eight-digit form.
    ColorSelector::launch (settings.padPalette, padColour, this, *this, defaultPadColor.getBounds(),
                           (int) appState.getProperty (StateIds::guiSizeHeight, 0), juce::sendNotificationAsync);
}

void PreferencesUITab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Messages from broadcasters of another type are ignored.
    if (auto* selector = dynamic_cast<ColorSelector*> (source))
    {
        // The stored pad colour is opaque whatever the selector holds: a picked 80ff0000 is
        // written as ffff0000.
        const auto colour = selector->getCurrentColour().withAlpha ((juce::uint8) 255);
        // A changed value calls valueTreePropertyChanged before this returns. An equal value sends
        // nothing, and then the direct call below still updates the row.
        prefTree.setProperty (StateIds::DefaultPadColor, colour.toString(), nullptr);
        showPadColour (colour);
    }
}

void PreferencesUITab::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // The comparison asks whether both handles share the same node, so an equally named property
    // in a child tree has no effect.
    if (tree == prefTree && key == StateIds::DefaultPadColor)
        showPadColour (readColourProperty (prefTree, StateIds::DefaultPadColor, "00000000"));
}
