#include "core/HostStateSnapshot.h"
#include "core/DataManager.h"
#include "core/ParameterIndex.h"

HostStateSnapshot::Stream HostStateSnapshot::streamOf (const juce::ValueTree& tree)
{
    auto stream = std::make_shared<juce::MemoryBlock>();
    {
        juce::MemoryOutputStream out (*stream, false);
        tree.writeToStream (out);
    }
    return stream;
}

void HostStateSnapshot::replace (Stream stream, const juce::uint32* startGeneration, bool restored)
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (startGeneration != nullptr && restores != *startGeneration)
            return;
        std::swap (state, stream);
        if (restored)
            ++restores;
    }
    // The stream replaced (or the one refused) is released here, outside the lock.
}

void HostStateSnapshot::storeBuilt (const juce::ValueTree& built, juce::uint32 startGeneration)
{
    replace (streamOf (built), &startGeneration, false);
}

void HostStateSnapshot::storeBuiltStream (const juce::MemoryBlock& stream, juce::uint32 startGeneration)
{
    replace (std::make_shared<juce::MemoryBlock> (stream), &startGeneration, false);
}

void HostStateSnapshot::storeRestored (const juce::ValueTree& restored)
{
    replace (streamOf (restored), nullptr, true);
}

juce::uint32 HostStateSnapshot::generation() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return restores;
}

HostStateSnapshot::Stream HostStateSnapshot::take() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return state;
}

void HostStateSnapshot::write (juce::MemoryBlock& destination, juce::AudioProcessorValueTreeState& parameters) const
{
    destination.reset();

    const auto stored = take();
    if (stored == nullptr || stored->isEmpty())
        return;

    // A private tree read back from the stream takes the present parameter values; a value
    // tree's stream reads back to the same types and values, so a state nobody changed is
    // written out as the same bytes.
    auto out = juce::ValueTree::readFromData (stored->getData(), stored->getSize());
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

        // The value as set, not snapped to the parameter's steps: a host that set a switch
        // between its steps (automation curves and validators do) reads back what it set after
        // a restore. On a continuous range this is the parameter's own conversion.
        const auto& range = parameter->getNormalisableRange();
        const auto fromNormalised = [&range] (float normalised)
        {
            return juce::jlimit (range.start, range.end, range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
        };
        float value = fromNormalised (parameter->getValue());
        for (int i = 0; i < 8; ++i)
        {
            const float next = fromNormalised (storedToNormalised (*parameter, value));
            if (next == value)
                break;
            value = next;
        }

        if ((float) child.getProperty (valueKey) != value)
            child.setProperty (valueKey, value, nullptr);
    }
}

void HostStateSnapshot::writeWithChildStream (const juce::ValueTree& tree, const juce::Identifier& childType,
                                              const juce::MemoryBlock& childStream, juce::OutputStream& out)
{
    // The layout of juce::ValueTree::writeToStream, one level deep.
    out.writeString (tree.getType().toString());
    out.writeCompressedInt (tree.getNumProperties());
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        out.writeString (name.toString());
        tree.getProperty (name).writeToStream (out);
    }

    out.writeCompressedInt (tree.getNumChildren());
    bool replaced = false;
    for (const auto& child : tree)
    {
        if (! replaced && child.hasType (childType))
        {
            out.write (childStream.getData(), childStream.getSize());
            replaced = true;
        }
        else
        {
            child.writeToStream (out);
        }
    }
}
