/*
 * Polls a flag in the shared "AppState" tree and turns it into a small move of one host parameter.
 * The timer callback runs the check, which drops the flag and, outside kit loads and saves, calls
 * the nudge. Nothing is polled until start(), since the constructor leaves the timer off.
 */
#include "core/HiddenChangeNotifier.h"
#include "core/HostEditGate.h"
#include "core/StateIds.h"

namespace
{
    bool isSet (const juce::ValueTree& tree, const juce::Identifier& key)
    {
        return (bool) tree.getProperty (key, false);
    }
}

HiddenChangeNotifier::HiddenChangeNotifier (juce::ValueTree appStateToUse,
                                            juce::AudioProcessorValueTreeState& parametersToUse)
    : appState (std::move (appStateToUse)),
      parameters (parametersToUse)
{
}

HiddenChangeNotifier::~HiddenChangeNotifier()
{
    stopTimer();
}

void HiddenChangeNotifier::start()
{
    startTimer (periodMs);
}

void HiddenChangeNotifier::stop()
{
    stopTimer();
}

void HiddenChangeNotifier::timerCallback()
{
    checkForHiddenChange();
}

void HiddenChangeNotifier::checkForHiddenChange()
{
    if (! isSet (appState, StateIds::stateHiddenParamChanged))
        return;

    // Cleared before the nudge, whose listeners run inside the call: a flag one of them raises
    // stays up for the next poll.
    appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);

    if (isSet (appState, StateIds::stateKitLoading) || isSet (appState, StateIds::stateKitSaving))
        return;

    notifyHostOfHiddenChange();
}

void HiddenChangeNotifier::notifyHostOfHiddenChange()
{
    auto* notifyParameter = parameters.getParameter ("NotifyDAW");

    if (notifyParameter == nullptr)
        return;

    // The range is 0..1 without skew, so the normalised value is the plain one. Past 1 the
    // value is held at 1 and the next nudge wraps to 0: only the change matters to the host.
    const auto current = notifyParameter->getValue();

    beginEngineGesture (*notifyParameter);
    setEngineParameter (*notifyParameter, current < 1.0f ? juce::jmin (1.0f, current + nudgeStep) : 0.0f);
    endEngineGesture (*notifyParameter);

    // The poll has already ruled out a load, but a direct call has not, so it is tested here too.
    if (! isSet (appState, StateIds::stateKitLoading))
        appState.setProperty (StateIds::stateKitChanged, true, nullptr);
}
