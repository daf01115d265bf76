/*
 * Creates and binds the six knobs of a send panel in two separate steps driven by the same table.
 * makeSendKnobs() has to come first, because attachSendKnobs() dereferences the knobs, and both
 * need the same table since the index ties a knob to its key.
 */
#include "gui/mixer/SendKnobs.h"
#include "core/ParamKeys.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"

void makeSendKnobs (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType,
                    const std::array<SendKnobSpec, 6>& specs, std::array<std::unique_ptr<KnobMainComp>, 6>& knobs,
                    juce::Component& panel)
{
    for (size_t i = 0; i < specs.size(); ++i)
    {
        knobs[i] = std::make_unique<KnobMainComp> (processor, &infoLabel, specs[i].caption, specs[i].key, controlType, false);
        auto& knob = knobs[i]->getKnob();
        knob.getProperties().set (StateIds::controlInfoObject, "SENDS");
        knob.getProperties().set (StateIds::controlInfoFunc, specs[i].infoFunction);
        knob.enableKey = ParamKeys::SendIsOn;
        // Holds references: the info label must outlive the knobs, while the inner knob belongs to
        // the heap object that owns this callback.
        knob.onValueChange = [&infoLabel, &knob] { infoLabel.showInfo (knob.getControlInfo()); };
        knobs[i]->setKnobSizeFactor (0.9f);
        panel.addAndMakeVisible (*knobs[i]);
    }
}

void attachSendKnobs (SendProcessor& send, const std::array<SendKnobSpec, 6>& specs,
                      std::array<std::unique_ptr<KnobMainComp>, 6>& knobs)
{
    for (size_t i = 0; i < specs.size(); ++i)
        knobs[i]->attachToParameter (send.getParamId (specs[i].key), specs[i].resetValue);
}
