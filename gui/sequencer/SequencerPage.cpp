#include "gui/sequencer/SequencerPage.h"
#include "core/RimbaltoAudioProcessor.h"

SequencerPage::SequencerPage (RimbaltoAudioProcessor& p, InfoLabel& info)
    : PlaceholderComp (p, "Sequencer page"), infoLabel (info)
{
}

void SequencerPage::handleArrowKey (const juce::KeyPress& key)
{
    const int pad = processor.appState.getProperty (StateIds::guiActivePad, 0);

    if (key.isKeyCode (juce::KeyPress::upKey) && pad <= 62)
        processor.settings.setActivePad (pad + 1);
    else if (key.isKeyCode (juce::KeyPress::downKey) && pad > 0)
        processor.settings.setActivePad (pad - 1);
}
