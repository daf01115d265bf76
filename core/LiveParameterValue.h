#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ParameterIndex.h"

// A parameter's plain value as the audio thread reads it: the parameter object's own atomic,
// which setValue changes at once. A learnt MIDI CC sets its parameter that way on the audio
// thread, so the engine hears it from the same block on; the value tree state's raw value is a
// copy that follows only when the parameter's listeners are told, which for a CC happens on the
// MIDI manager's timer. It reads like the raw value pointer it replaces (`value->load()`,
// compared with nullptr; an empty one reads 0) and costs an inline atomic load: no lookup, no
// virtual call, no range conversion.
// Threads: built on the message thread (a lookup by id); load on any thread.
class LiveParameterValue
{
public:
    LiveParameterValue() noexcept = default;
    LiveParameterValue (std::nullptr_t) noexcept {}

    explicit LiveParameterValue (juce::AudioProcessorParameter* parameter) noexcept
        : floatParameter (dynamic_cast<juce::AudioParameterFloat*> (parameter)),
          boolParameter (floatParameter == nullptr ? dynamic_cast<juce::AudioParameterBool*> (parameter) : nullptr)
    {
        jassert (parameter == nullptr || floatParameter != nullptr || boolParameter != nullptr);
    }

    LiveParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
        : LiveParameterValue (ParameterIndex::find (state, parameterId)) {}

    float load (std::memory_order = std::memory_order_seq_cst) const noexcept
    {
        if (floatParameter != nullptr)
            return floatParameter->get();
        return boolParameter != nullptr && boolParameter->get() ? 1.0f : 0.0f;
    }

    const LiveParameterValue* operator->() const noexcept { return this; }
    explicit operator bool() const noexcept { return floatParameter != nullptr || boolParameter != nullptr; }
    bool operator== (std::nullptr_t) const noexcept { return ! static_cast<bool> (*this); }
    bool operator!= (std::nullptr_t) const noexcept { return static_cast<bool> (*this); }

private:
    juce::AudioParameterFloat* floatParameter = nullptr;
    juce::AudioParameterBool* boolParameter = nullptr;
};
