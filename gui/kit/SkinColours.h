// The two colours every page derives from the skin's theme rather than from a skin file: the
// contrast colour (white on a dark skin, black on a light one: grid lines, outlines, arrows) and
// the base colour (the opposite: text on filled markers). Message thread only.
#pragma once

#include "gui/kit/SkinManager.h"

inline juce::Colour getContrastColour (const Skin& skin) noexcept
{
    return skin.lightTheme ? juce::Colours::black : juce::Colours::white;
}

inline juce::Colour getBaseColour (const Skin& skin) noexcept
{
    return skin.lightTheme ? juce::Colours::white : juce::Colours::black;
}
