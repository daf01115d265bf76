/*
 * Keeps a control's info texts in its component properties, so a plain JUCE component can carry
 * them without a special base class.
 */
#include "gui/kit/ControlInfo.h"
#include "core/StateIds.h"

void setControlInfo (juce::Component& control, const juce::String& object, const juce::String& function)
{
    auto& properties = control.getProperties();
    properties.set (StateIds::controlInfoObject, object);
    properties.set (StateIds::controlInfoFunc, function);
}

ControlInfo readControlInfo (const juce::Component& control)
{
    const auto& properties = control.getProperties();
    // The void default converts to an empty string when a property is missing.
    return { properties.getWithDefault (StateIds::controlInfoObject, {}).toString(),
             properties.getWithDefault (StateIds::controlInfoFunc, {}).toString(),
             {} };
}
