// The host's state block: whatever a project file hands to setStateInformation.
#include "FuzzSupport.h"

// Seeds: the state of a fresh instrument and of one with parameters moved.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (fuzz::seedFolder() == juce::File())
        return 0;
    auto& instrument = fuzz::processor();
    juce::MemoryBlock state;
    instrument.getStateInformation (state);
    fuzz::writeSeed ("fresh", -1, state);
    int i = 0;
    for (auto* parameter : instrument.getParameters())
        parameter->setValueNotifyingHost ((float) ((i++ * 37) % 100) / 100.0f);
    fuzz::pumpMessages();
    state.reset();
    instrument.getStateInformation (state);
    fuzz::writeSeed ("moved", -1, state);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& instrument = fuzz::processor();
    instrument.setStateInformation (data, (int) size);
    fuzz::pumpMessages();
    fuzz::playBlocks (2);
    juce::MemoryBlock state;
    instrument.getStateInformation (state);
    return 0;
}
