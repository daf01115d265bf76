/*
 * Puts an editable label into a popup menu and joins it to a value owned elsewhere. An edit goes
 * through labelTextChanged() into that value, and the closing editor triggers the menu item. The
 * base gets false so that a click edits the text instead of choosing the item.
 */
#include "gui/kit/PopupMenuValueEditor.h"
#include "core/StateIds.h"

PopupMenuValueEditor::PopupMenuValueEditor (const juce::String& initialText, juce::Value& valueToWrite,
                                            juce::ValueTree state, juce::LookAndFeel& menuLookAndFeel)
    : juce::PopupMenu::CustomComponent (false), appState (std::move (state))
{
    value.referTo (valueToWrite);
    setLookAndFeel (&menuLookAndFeel);

    label.setText (initialText, juce::dontSendNotification);
    label.setMinimumHorizontalScale (1.0f);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, findColour (juce::TextButton::buttonOnColourId));
    // The last false keeps typed text when the focus is lost.
    label.setEditable (true, false, false);
    label.addListener (this);
    addAndMakeVisible (label);
}

PopupMenuValueEditor::~PopupMenuValueEditor()
{
    label.removeListener (this);
    setLookAndFeel (nullptr);
}

void PopupMenuValueEditor::getIdealSize (int& idealWidth, int& idealHeight)
{
    // An editor of 1200 by 800 gives a field of 54 by 20.
    idealWidth = juce::roundToInt ((double) appState.getProperty (StateIds::guiSizeWidth, 0) * 0.045);
    idealHeight = juce::roundToInt ((double) appState.getProperty (StateIds::guiSizeHeight, 0) * 0.025);
}

void PopupMenuValueEditor::resized()
{
    label.setBounds (getLocalBounds());
}

void PopupMenuValueEditor::labelTextChanged (juce::Label*)
{
    value.setValue (label.getText());
}

void PopupMenuValueEditor::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Escape closes the editor too, so an abandoned edit also ends the menu.
    triggerMenuItem();
}
