/*
 * Lays out one equal-width block per step of the current pattern and moves the lit state along
 * them. A resize goes through a full rebuild, while a step change only flips flags on the existing
 * blocks. The current step is kept outside the blocks, so a rebuild can light the right one again.
 */
#include "gui/sequencer/SeqMeasureLine.h"
#include "core/RimbaltoAudioProcessor.h"
#include "midi/SequencerProcessor.h"

SeqMeasureLine::SeqMeasureLine (RimbaltoAudioProcessor& p) : processor (p)
{
    setInterceptsMouseClicks (false, false);
}

void SeqMeasureLine::rebuildBeatBlocks()
{
    blocks.clear();
    auto& sequencer = *processor.midiManager.getSequencer();
    const int length = sequencer.getPatternStore().getPatternLength (sequencer.getCurrentPattern());
    for (int i = 0; i < length; ++i)
    {
        // Labels fall on i = 0, 4, 8 and read 1, 5, 9; the empty label elsewhere makes paint skip
        // the bar line too.
        auto* block = blocks.add (new BeatBlock (processor, i % 4 == 0 ? juce::String (i + 1) : juce::String()));
        block->playing = i == currentStep;
        addAndMakeVisible (block);
    }
    juce::FlexBox box;
    for (auto* block : blocks)
        box.items.add (juce::FlexItem (*block).withFlex (1.0f));
    box.performLayout (getLocalBounds());
}

void SeqMeasureLine::resized()
{
    rebuildBeatBlocks();
}

void SeqMeasureLine::setCurrentStep (int step)
{
    if (step == currentStep)
        return;
    currentStep = step;
    // Going from step 3 to 4 repaints two blocks; a step with no block, such as -1, just unlights
    // the old one.
    for (int i = 0; i < blocks.size(); ++i)
        if (blocks[i]->playing != (i == step))
        {
            blocks[i]->playing = i == step;
            blocks[i]->repaint();
        }
}

SeqMeasureLine::BeatBlock::BeatBlock (RimbaltoAudioProcessor& p, juce::String text)
    : processor (p), label (std::move (text))
{
}

void SeqMeasureLine::BeatBlock::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    const auto altText = processor.lookAndFeel.getSkin().altText;
    if (label.isNotEmpty())
    {
        g.setColour (altText.withAlpha (0.7f));
        g.setFont (processor.lookAndFeel.getCustomFont (1.0f).withHeight (0.95f * (float) getHeight()));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
        g.drawVerticalLine (0, 0.0f, (float) getHeight());
    }
    if (playing)
        g.fillAll (altText.withAlpha (0.2f));
}
