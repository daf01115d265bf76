/*
 * Shows an SVG drawable as a child component that draws itself over the optional fill painted
 * here. Construction and skin changes both load it through updateLogo, and resized then scales it.
 */
#include "gui/kit/TavimoraImage.h"
#include "core/RimbaltoAudioProcessor.h"
#include <BinaryData.h>

TavimoraImage::TavimoraImage (RimbaltoAudioProcessor& p, float alpha, juce::Colour background)
    : skinManager (p.skinManager), backgroundColour (background), logoAlpha (alpha)
{
    setLookAndFeel (&p.lookAndFeel);
    setInterceptsMouseClicks (false, false);
    updateLogo();
    skinManager.addListener (this);
}

TavimoraImage::~TavimoraImage()
{
    skinManager.removeListener (this);
    setLookAndFeel (nullptr);
}

void TavimoraImage::updateLogo()
{
    const bool light = skinManager.getCurrentSkin().lightTheme;
    // Assigning deletes the previous drawable, whose destructor detaches it from this component,
    // so skin changes never stack two logos.
    logo = light ? juce::Drawable::createFromImageData (BinaryData::TavimoraIconAlt_svg, (size_t) BinaryData::TavimoraIconAlt_svgSize)
                 : juce::Drawable::createFromImageData (BinaryData::TavimoraIcon_svg, (size_t) BinaryData::TavimoraIcon_svgSize);
    if (logo == nullptr)
        return;

    logo->setAlpha (logoAlpha);
    logo->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*logo);
}

void TavimoraImage::skinChanged()
{
    updateLogo();
    // The new drawable has no fitting transform yet, and unchanged bounds trigger no resized call
    // from JUCE.
    resized();
}

void TavimoraImage::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void TavimoraImage::paint (juce::Graphics& g)
{
    if (backgroundColour != juce::Colours::transparentBlack)
        g.fillAll (backgroundColour);
}

void TavimoraImage::resized()
{
    // A skin change before the first layout arrives here with empty bounds, which give no usable
    // scale.
    if (logo != nullptr && ! getLocalBounds().isEmpty())
        logo->setTransformToFit (getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}
