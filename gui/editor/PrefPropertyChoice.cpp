#include "gui/editor/PrefPropertyChoice.h"
#include "core/RimbaltoAudioProcessor.h"

PrefPropertyChoice::PrefPropertyChoice (RimbaltoAudioProcessor& processor, const juce::StringArray& items,
                                        InfoLabel& infoLabel, float share)
    : PrefPropertyBase (processor, share),
      control (processor.getAppState(), &infoLabel)
{
    control.addItemList (items, 1);
    // Only the user's choice writes: a choice shown from the value never writes it back.
    control.onChange = [this]
    {
        const int index = control.getSelectedItemIndex();
        if (index >= 0 && (int) value.getValue() != index)
            value = index;
    };
    addAndMakeVisible (control);
}

// A stored index outside the items selects nothing: the box stays empty until the user picks.
void PrefPropertyChoice::refreshFromValue()
{
    const int index = (int) value.getValue();
    if (juce::isPositiveAndBelow (index, control.getNumItems()))
        control.setSelectedItemIndex (index, juce::sendNotificationAsync);
    else
        control.setSelectedId (0, juce::dontSendNotification);
}
