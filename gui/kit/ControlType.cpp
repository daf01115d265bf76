/*
 * Decides whether a control can be learned; the component overload reads the name afresh on each
 * call.
 */
#include "gui/kit/ControlType.h"

bool isLearnable (int controlType, const juce::String& componentName) noexcept
{
    return ControlType::hasLearnGroup (controlType) && componentName.isNotEmpty();
}

bool isLearnable (int controlType, const juce::Component& control)
{
    return isLearnable (controlType, control.getName());
}
