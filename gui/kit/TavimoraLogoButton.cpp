/*
 * Loads the four icons named in BinaryData for the current skin and gives them to the button base.
 * The base constructor starts with the dark pair, then updateImages chooses by the skin's
 * lightTheme flag, so a later skin change only needs that method called again.
 */
#include "gui/kit/TavimoraLogoButton.h"
#include "core/RimbaltoAudioProcessor.h"
#include <BinaryData.h>

TavimoraLogoButton::TavimoraLogoButton (RimbaltoAudioProcessor& p, InfoLabel* infoLabel, const char* controlName, int type)
    : SvgButton (p, infoLabel, controlName, type, BinaryData::TavimoraIcon_svg, BinaryData::TavimoraIcon_svgSize,
                 BinaryData::TavimoraIconOver_svg, BinaryData::TavimoraIconOver_svgSize, true)
{
    updateImages();
}

void TavimoraLogoButton::updateImages()
{
    if (skinManager.getCurrentSkin().lightTheme)
    {
        svgData = BinaryData::TavimoraIconAlt_svg;
        svgSize = BinaryData::TavimoraIconAlt_svgSize;
        onSvgData = BinaryData::TavimoraIconOverAlt_svg;
        onSvgSize = BinaryData::TavimoraIconOverAlt_svgSize;
    }
    else
    {
        svgData = BinaryData::TavimoraIcon_svg;
        svgSize = BinaryData::TavimoraIcon_svgSize;
        onSvgData = BinaryData::TavimoraIconOver_svg;
        onSvgSize = BinaryData::TavimoraIconOver_svgSize;
    }

    // Idle and disabled share the plain icon; hovered, pressed and switched on share the other. If
    // the idle icon does not parse, nothing is handed on.
    normalImage = parseSvg (svgData, svgSize);
    disabledImage = parseSvg (svgData, svgSize);
    overImage = parseSvg (onSvgData, onSvgSize);
    downImage = parseSvg (onSvgData, onSvgSize);
    normalOn = parseSvg (onSvgData, onSvgSize);
    if (normalImage != nullptr)
        handImagesToButton();
}
