#pragma once

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ParameterIndex.h"

// A parameter's plain value as the audio thread reads it: the parameter object's own atomic,
// which setValue changes at once. A learnt MIDI CC sets its parameter that way on the audio
// thread, so the engine hears it from the same block on; the value tree state's raw value is a
// copy that follows only when the parameter's listeners are told, which for a CC happens on the
// MIDI manager's timer. It reads like the raw value pointer it replaces (`value->load()`,
// compared with nullptr; an empty one reads 0) and costs an inline atomic load: no lookup, no
// virtual call, no range conversion.
// A pad moved to another number points its values at that number's parameters while the audio
// thread goes on reading them, so the pointers themselves are atomics: a read sees the old or the
// new parameter, never a torn pointer (both live as long as the processor). A relaxed pointer
// load is a plain load on the processors the instrument is built for.
// Threads: built and re-pointed on the message thread (a lookup by id); load on any thread.
class LiveParameterValue
{
public:
    LiveParameterValue() noexcept = default;
    LiveParameterValue (std::nullptr_t) noexcept {}

    explicit LiveParameterValue (juce::AudioProcessorParameter* parameter) noexcept
    {
        auto* asFloat = dynamic_cast<juce::AudioParameterFloat*> (parameter);
        auto* asBool = asFloat == nullptr ? dynamic_cast<juce::AudioParameterBool*> (parameter) : nullptr;
        jassert (parameter == nullptr || asFloat != nullptr || asBool != nullptr);
        floatParameter.store (asFloat, std::memory_order_relaxed);
        boolParameter.store (asBool, std::memory_order_relaxed);
    }

    LiveParameterValue (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
        : LiveParameterValue (ParameterIndex::find (state, parameterId)) {}

    LiveParameterValue (const LiveParameterValue& other) noexcept { *this = other; }

    LiveParameterValue& operator= (const LiveParameterValue& other) noexcept
    {
        floatParameter.store (other.floatParameter.load (std::memory_order_relaxed), std::memory_order_relaxed);
        boolParameter.store (other.boolParameter.load (std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    float load (std::memory_order = std::memory_order_seq_cst) const noexcept
    {
        if (auto* asFloat = floatParameter.load (std::memory_order_relaxed))
            return asFloat->get();
        auto* asBool = boolParameter.load (std::memory_order_relaxed);
        return asBool != nullptr && asBool->get() ? 1.0f : 0.0f;
    }

    // The value, or fallback when no parameter is attached: one pass over the pointers, for
    // the voices' per-block reads.
    float loadOr (float fallback) const noexcept
    {
        if (auto* asFloat = floatParameter.load (std::memory_order_relaxed))
            return asFloat->get();
        if (auto* asBool = boolParameter.load (std::memory_order_relaxed))
            return asBool->get() ? 1.0f : 0.0f;
        return fallback;
    }

    const LiveParameterValue* operator->() const noexcept { return this; }
    explicit operator bool() const noexcept
    {
        return floatParameter.load (std::memory_order_relaxed) != nullptr || boolParameter.load (std::memory_order_relaxed) != nullptr;
    }
    bool operator== (std::nullptr_t) const noexcept { return ! static_cast<bool> (*this); }
    bool operator!= (std::nullptr_t) const noexcept { return static_cast<bool> (*this); }

private:
    std::atomic<juce::AudioParameterFloat*> floatParameter { nullptr };
    std::atomic<juce::AudioParameterBool*> boolParameter { nullptr };
};
