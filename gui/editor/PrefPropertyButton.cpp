/*
 * Shows a path on a button; changes of the bound value do not redraw it, so callers must update
 * the text themselves.
 */
#include "gui/editor/PrefPropertyButton.h"
#include "core/RimbaltoAudioProcessor.h"

PrefPropertyButton::PrefPropertyButton (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float share)
    : PrefPropertyBase (processor, share),
      control (processor, &infoLabel, juce::String())
{
    addAndMakeVisible (control);
}

void PrefPropertyButton::showPath (const juce::String& path)
{
    // juce::File expects an absolute path, so other text becomes an empty File and shows "-".
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    control.setButtonText (path.isNotEmpty() && file.exists() ? file.getFileName() : juce::String ("-"));
}
