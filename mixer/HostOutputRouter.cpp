/*
 * Turns a host output bus number into two write pointers inside the block and adds stereo audio
 * there, making each check before a pointer is formed.
 */
#include "mixer/HostOutputRouter.h"

bool HostOutputRouter::getStereoPair (juce::AudioBuffer<float>& block, int busIndex, float*& left, float*& right) const noexcept
{
    // Cleared first, so a false return leaves both null.
    left = right = nullptr;

    if (! juce::isPositiveAndBelow (busIndex, owner.getBusCount (false)))
        return false;

    if (owner.getChannelCountOfBus (false, busIndex) < 2)
        return false;

    const int firstChannel = owner.getChannelIndexInProcessBlockBuffer (false, busIndex, 0);

    // Output buses lie one after another: behind two stereo buses, bus 2 starts at channel 4 and
    // needs a block of 6.
    if (firstChannel < 0 || firstChannel + 1 >= block.getNumChannels())
        return false;

    left = block.getWritePointer (firstChannel);
    right = block.getWritePointer (firstChannel + 1);
    return true;
}

bool HostOutputRouter::addToHostBus (juce::AudioBuffer<float>& block, int busIndex, const juce::AudioBuffer<float>& source, int numSamples) const noexcept
{
    float* left = nullptr;
    float* right = nullptr;

    if (source.getNumChannels() < 2 || ! getStereoPair (block, busIndex, left, right))
        return false;

    numSamples = juce::jmin (numSamples, block.getNumSamples(), source.getNumSamples());
    juce::FloatVectorOperations::add (left, source.getReadPointer (0), numSamples);
    juce::FloatVectorOperations::add (right, source.getReadPointer (1), numSamples);
    return true;
}
