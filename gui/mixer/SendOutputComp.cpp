/*
 * Keeps a combo box and one property of a send's value tree in step, in both directions. A user
 * choice runs through outputChanged, which writes the item index to the tree and refreshes the
 * info label. A change made elsewhere arrives in valueTreePropertyChanged and moves the box
 * without notification. Neither path triggers the other, so a change cannot loop.
 */
#include "gui/mixer/SendOutputComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"

SendOutputComp::SendOutputComp (RimbaltoAudioProcessor& p, InfoLabel& info, int sendIndex)
    : infoLabel (info), sendTree (p.masterSendsManager.getSend (sendIndex).getSendTree()),
      outputBox (p.getAppState(), &info)
{
    label.setText ("Send to:", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    outputBox.getProperties().set (StateIds::controlInfoObject, "SENDS");
    outputBox.getProperties().set (StateIds::controlInfoFunc, "Output");
    // Item ids start at 1 because a JUCE combo box reserves id 0 for no selection. The tree holds
    // the zero-based index instead: Direct Out 3 has id 3 and is stored as 2.
    for (int out = 1; out <= 16; ++out)
        outputBox.addItem ("Direct Out " + juce::String (out), out);
    outputBox.onChange = [this] { outputChanged(); };
    outputBox.setSelectedItemIndex ((int) sendTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);
    addAndMakeVisible (outputBox);
    outputBox.setEnabled (! RimbaltoAudioProcessor::isStandalone());
    sendTree.addListener (this);
}

SendOutputComp::~SendOutputComp()
{
    sendTree.removeListener (this);
}

void SendOutputComp::outputChanged()
{
    const int choice = outputBox.getSelectedItemIndex();
    // The index is -1 when no item is selected, and that must not reach the tree.
    if (choice < 0)
        return;
    sendTree.setPropertyExcludingListener (this, StateIds::Output, choice, nullptr);
    infoLabel.showInfo (outputBox.getControlInfo());
}

void SendOutputComp::resized()
{
    const auto area = getLocalBounds().reduced (juce::roundToInt (0.2f * (float) getWidth()), juce::roundToInt (0.2f * (float) getHeight()));
    using Item = juce::FlexItem;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items = { Item (label).withFlex (1.0f), Item().withFlex (0.5f), Item (outputBox).withFlex (1.5f), Item().withFlex (5.0f) };
    column.performLayout (area);
}

void SendOutputComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == sendTree && property == StateIds::Output)
        outputBox.setSelectedItemIndex ((int) sendTree.getProperty (StateIds::Output, 0), juce::dontSendNotification);
}
