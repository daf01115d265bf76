/*
 * Gives the button five recoloured drawings of one built-in SVG. The constructor makes the first
 * set, and updateImages() makes them anew from the current skin.
 */
#include "gui/kit/RimbaltoLogoButton.h"
#include "core/RimbaltoAudioProcessor.h"
#include <BinaryData.h>

RimbaltoLogoButton::RimbaltoLogoButton (RimbaltoAudioProcessor& p, InfoLabel* infoLabel, const char* controlName, int type)
    : SvgButton (p, infoLabel, controlName, type, BinaryData::RimbaltoLogo_svg, BinaryData::RimbaltoLogo_svgSize,
                 nullptr, 0, true)
{
    updateImages();
}

void RimbaltoLogoButton::updateImages()
{
    const auto main = skinManager.getCurrentSkin().mainColor;
    const auto make = [this] (juce::Colour colour)
    {
        // Parsed again for each state, because replaceColour() changes the drawing itself.
        auto drawable = parseSvg (svgData, svgSize);
        if (drawable != nullptr)
            drawable->replaceColour (juce::Colours::white, colour);
        return drawable;
    };

    normalImage = make (main);
    disabledImage = make (main);
    overImage = make (main.withAlpha (0.75f));
    downImage = make (main.withAlpha (0.75f));
    normalOn = make (main.withAlpha (0.75f));
    // All five come from the same text, so the first one tells whether it could be parsed.
    if (normalImage != nullptr)
        handImagesToButton();
}
