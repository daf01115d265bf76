/*
 * Paints a filled, outlined box with the panel's title in it, reading the skin afresh on each
 * paint.
 */
#include "gui/kit/PlaceholderComp.h"
#include "core/RimbaltoAudioProcessor.h"

PlaceholderComp::PlaceholderComp (RimbaltoAudioProcessor& owner, const juce::String& title)
    : processor (owner)
{
    setName (title);
    setLookAndFeel (&processor.lookAndFeel);
}

void PlaceholderComp::paint (juce::Graphics& g)
{
    const auto& skin = processor.skinManager.getCurrentSkin();
    g.setColour (skin.sectionBackground);
    g.fillRect (getLocalBounds());
    g.setColour (skin.mainTextTrans.withAlpha (0.3f));
    g.drawRect (getLocalBounds());
    g.setColour (skin.mainTextTrans);
    g.setFont (processor.lookAndFeel.getCustomFont (0.8f));
    // The title lives only as the component name, so setName() changes what is drawn here.
    g.drawFittedText (getName(), getLocalBounds().reduced (2), juce::Justification::centred, 2);
}
