#include "core/HostStateSnapshot.h"
#include "core/ParameterIndex.h"

void HostStateSnapshot::store (const juce::ValueTree& built)
{
    auto copy = built.createCopy();
    const juce::SpinLock::ScopedLockType sl (lock);
    std::swap (state, copy);   // the old copy is released outside the lock
}

void HostStateSnapshot::storeBuilt (const juce::ValueTree& built, juce::uint32 startGeneration)
{
    auto copy = built.createCopy();
    const juce::SpinLock::ScopedLockType sl (lock);
    if (restores == startGeneration)
        std::swap (state, copy);
}

void HostStateSnapshot::storeRestored (const juce::ValueTree& restored)
{
    auto copy = restored.createCopy();
    const juce::SpinLock::ScopedLockType sl (lock);
    std::swap (state, copy);
    ++restores;
}

juce::uint32 HostStateSnapshot::generation() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return restores;
}

juce::ValueTree HostStateSnapshot::take() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return state;
}

void HostStateSnapshot::write (juce::MemoryBlock& destination, juce::AudioProcessorValueTreeState& parameters) const
{
    destination.reset();

    const auto stored = take();
    if (! stored.isValid())
        return;

    // Nobody writes the stored tree: a deep copy of it can take the present parameter values.
    auto out = stored.createCopy();
    storeParameterValues (out.getChildWithName (parameters.state.getType()), parameters);

    juce::MemoryOutputStream stream (destination, false);
    out.writeToStream (stream);
}

void HostStateSnapshot::storeParameterValues (juce::ValueTree parameterTree, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    for (auto child : parameterTree)
    {
        auto* parameter = ParameterIndex::find (parameters, child.getProperty (idKey).toString());
        if (parameter == nullptr || ! child.hasProperty (valueKey))
            continue;

        float value = parameter->convertFrom0to1 (parameter->getValue());
        for (int i = 0; i < 8; ++i)
        {
            const float next = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
            if (next == value)
                break;
            value = next;
        }

        if ((float) child.getProperty (valueKey) != value)
            child.setProperty (valueKey, value, nullptr);
    }
}
