#include "core/UntimedParameterState.h"

namespace
{
// JUCE's state is privately a juce::Timer; the C-style cast reaches that base, as the language
// allows for casts to a base class whatever its access.
juce::Timer& flushTimerOf (juce::AudioProcessorValueTreeState& state)
{
    return *(juce::Timer*) &state;
}
} // namespace

UntimedParameterState::UntimedParameterState (juce::AudioProcessor& owner, const juce::Identifier& treeType,
                                              ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (owner, nullptr, treeType, std::move (layout))
{
    flushTimerOf (*this).stopTimer();
}

UntimedParameterState::~UntimedParameterState() = default;

bool UntimedParameterState::isFlushTimerRunning() const
{
    return flushTimerOf (const_cast<UntimedParameterState&> (*this)).isTimerRunning();
}

void UntimedParameterState::timerCallback()
{
    flushTimerOf (*this).stopTimer();
}
