// The editable value field at the top of a slider's right-click menu: shows the slider's value
// text, is edited with a single click, writes every text change into the slider's shared
// juce::Value and closes the menu when its editor closes. Sized from the editor size in
// "AppState". Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PopupMenuValueEditor : public juce::PopupMenu::CustomComponent,
                             private juce::Label::Listener
{
public:
    PopupMenuValueEditor (const juce::String& initialText, juce::Value& valueToWrite, juce::ValueTree appState,
                          juce::LookAndFeel& lookAndFeel);
    ~PopupMenuValueEditor() override;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void resized() override;

    juce::Label& getLabel() noexcept { return label; }

private:
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    juce::ValueTree appState;
    juce::Value value;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupMenuValueEditor)
};
