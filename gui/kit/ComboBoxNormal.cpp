#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/InfoLabel.h"

ComboBoxNormal::ComboBoxNormal (juce::ValueTree treeToKeep, InfoLabel* infoLine)
    : tree (std::move (treeToKeep)), infoLabel (infoLine)
{
    setScrollWheelEnabled (true);
    setWantsKeyboardFocus (false);
}

ControlInfo& ComboBoxNormal::getControlInfo()
{
    const auto texts = readControlInfo (*this);
    info.object = texts.object;
    info.function = texts.function;
    info.value = getText();
    return info;
}

void ComboBoxNormal::mouseMove (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseMove (e);
    if (infoLabel != nullptr && isEnabled())
        infoLabel->showInfo (getControlInfo());
}
