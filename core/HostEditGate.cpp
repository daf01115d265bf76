#include "core/HostEditGate.h"

#include <utility>

namespace
{
    // JUCE has a parameter tell its own listeners and its processor's listeners (the plug-in
    // wrapper, that is the host) in one call, offers no call for the first alone, and keeps a
    // parameter's owner to itself. The members it uses for these are reached here through the
    // rule that an explicit template instantiation may name private members; they are used
    // exactly as JUCE uses them (the listener array read under the parameter's own lock, the
    // owner only read).
    template <typename Tag, typename Tag::Type member>
    struct MemberOf
    {
        friend typename Tag::Type memberPointer (Tag) { return member; }
    };

    struct ParameterListeners
    {
        using Type = juce::Array<juce::AudioProcessorParameter::Listener*> juce::AudioProcessorParameter::*;
        friend Type memberPointer (ParameterListeners);
    };

    struct ParameterListenerLock
    {
        using Type = juce::CriticalSection juce::AudioProcessorParameter::*;
        friend Type memberPointer (ParameterListenerLock);
    };

    struct ParameterOwner
    {
        using Type = juce::AudioProcessor* juce::AudioProcessorParameter::*;
        friend Type memberPointer (ParameterOwner);
    };

    template struct MemberOf<ParameterOwner, &juce::AudioProcessorParameter::processor>;
    template struct MemberOf<ParameterListeners, &juce::AudioProcessorParameter::listeners>;
    template struct MemberOf<ParameterListenerLock, &juce::AudioProcessorParameter::listenerLock>;

    void tellParameterListenersOnly (juce::AudioProcessorParameter& parameter, float newValue)
    {
        const juce::ScopedLock lock (parameter.*memberPointer (ParameterListenerLock {}));
        auto& listeners = parameter.*memberPointer (ParameterListeners {});

        for (int i = listeners.size(); --i >= 0;)
            if (auto* listener = listeners[i])
                listener->parameterValueChanged (parameter.getParameterIndex(), newValue);
    }

    bool isHostDrivenMessageThread()
    {
        // The plug-in's own message thread (JUCE starts one on Linux until the host's run loop
        // takes over) is a juce::Thread; the host's thread, or the standalone program's main
        // thread, is not.
        return juce::MessageManager::existsAndIsCurrentThread() && juce::Thread::getCurrentThread() == nullptr;
    }
}

bool HostEditGate::mayTellHost() const
{
    return restoreDepth.load() == 0 && ! kitLoadRunning.load() && isHostDrivenMessageThread();
}

HostEditGate* HostEditGate::of (const juce::AudioProcessorParameter& parameter)
{
    return dynamic_cast<HostEditGate*> (parameter.*memberPointer (ParameterOwner {}));
}

void HostEditGate::beginKitLoad (bool isRestore)
{
    // A load that starts while another runs (a restore deferred behind it) keeps the first's
    // catch-up, unless either is a restore: a restored state is the host's own.
    tellHostAfterLoad = (kitLoadRunning.load() ? tellHostAfterLoad : true) && ! isRestore && restoreDepth.load() == 0;
    kitLoadRunning.store (true);
}

void HostEditGate::endKitLoad()
{
    kitLoadRunning.store (false);

    auto changed = std::exchange (heldBack, {});
    heldBackIndices.clear();
    const bool tellHost = std::exchange (tellHostAfterLoad, false) && mayTellHost();

    if (! tellHost)
        return;

    // The host hears the values the load left, as one edit of its project.
    for (auto* parameter : changed)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void HostEditGate::holdBack (juce::AudioProcessorParameter& parameter)
{
    if (! tellHostAfterLoad || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A kit sets thousands of parameters: each is listed once, found by its index rather than
    // by a search of the list (which made a load's cost grow with the square of its size).
    const int index = parameter.getParameterIndex();

    if (index < 0)
    {
        heldBack.addIfNotAlreadyThere (&parameter);
        return;
    }

    if ((size_t) index >= heldBackIndices.size())
        heldBackIndices.resize ((size_t) index + 1, false);

    if (! heldBackIndices[(size_t) index])
    {
        heldBackIndices[(size_t) index] = true;
        heldBack.add (&parameter);
    }
}

void setEngineParameter (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    const auto value = juce::jlimit (0.0f, 1.0f, normalisedValue);
    auto* gate = HostEditGate::of (parameter);

    if (gate == nullptr || gate->mayTellHost())
    {
        parameter.setValueNotifyingHost (value);
        return;
    }

    parameter.setValue (value);
    tellParameterListenersOnly (parameter, value);

    if (gate->isKitLoadRunning())
        gate->holdBack (parameter);
}

void announceEngineParameter (juce::AudioProcessorParameter& parameter)
{
    auto* gate = HostEditGate::of (parameter);

    if (gate != nullptr && ! gate->mayTellHost())
    {
        tellParameterListenersOnly (parameter, parameter.getValue());
        return;
    }

    parameter.beginChangeGesture();
    parameter.sendValueChangedMessageToListeners (parameter.getValue());
    parameter.endChangeGesture();
}

void beginEngineGesture (juce::AudioProcessorParameter& parameter)
{
    auto* gate = HostEditGate::of (parameter);
    if (gate == nullptr || gate->mayTellHost())
        parameter.beginChangeGesture();
}

void endEngineGesture (juce::AudioProcessorParameter& parameter)
{
    auto* gate = HostEditGate::of (parameter);
    if (gate == nullptr || gate->mayTellHost())
        parameter.endChangeGesture();
}
