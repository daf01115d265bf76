#include "gui/pads/StretchRatioSlider.h"

void StretchRatioSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The kit's slider wheel: the factor applies with SHIFT only.
    SliderBase::mouseWheelMove (e, wheel);
}
