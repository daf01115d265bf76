// The curves of the distortion stage and the filters' saturation as lookup tables (128 points
// over -5..5), one of each for the whole process: every effect chain (64 pads and 5 buses) used
// to fill five of its own as an instance started, the same numbers each time.
// Threads: the first call of each (an effect chain's construction, message thread) fills it;
// reading is safe from any thread after that, the audio thread included.
#pragma once

#include <juce_dsp/juce_dsp.h>

namespace tavi
{

class SaturationTables
{
public:
    using Table = juce::dsp::LookupTableTransform<float>;

    static const Table& tanh();
    static const Table& atan();
    static const Table& sinAbs();   // sin |x|
};

} // namespace tavi
