/*
 * Keeps five drawables of its own, recolours them by searching for the colour they hold at the
 * moment, and hands them to the JUCE button, which draws copies. A new colour therefore shows only
 * after handImagesToButton has run again. updateImages parses the icons afresh and goes on to
 * setIconColour, while buttons with an icon kind fill the same five from useSkinIconSet. Presses
 * and releases pass ButtonExtra's routing before the JUCE button sees them.
 */
#include "gui/kit/SvgButton.h"
#include "core/RimbaltoAudioProcessor.h"

SvgButton::SvgButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* controlName, int type,
                      const char* svg, int size, const char* onSvg, int onSize, bool deferImages)
    : juce::DrawableButton ("Button", juce::DrawableButton::ImageOnButtonBackground),
      ButtonExtra (*this, p, infoLine, type),
      svgData (svg), svgSize (size), onSvgData (onSvg), onSvgSize (onSvg != nullptr ? onSize : 0)
{
    initialise (controlName, deferImages);
    if (onSvgData != nullptr)
        getProperties().set ("hasOnImage", true);
}

SvgButton::SvgButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* controlName, int type,
                      int kind, bool deferImages)
    : juce::DrawableButton ("Button", juce::DrawableButton::ImageOnButtonBackground),
      ButtonExtra (*this, p, infoLine, type),
      iconKind (kind)
{
    initialise (controlName, deferImages);
}

// The look-and-feel is set before the images are built, because updateImages reads the idle colour
// through findColour. During construction the virtual updateImages resolves to this class's
// version and not to a subclass's, so a subclass with its own version defers the images and calls
// it itself.
void SvgButton::initialise (const char* controlName, bool deferImages)
{
    getProperties().set ("hideBackground", true);
    setLookAndFeel (&processor.lookAndFeel);
    setName (juce::String (controlName));
    if (! deferImages)
        updateImages();
    skinManager.addListener (this);
}

SvgButton::~SvgButton()
{
    // Leaves the skin manager first, so that no skin change reaches a button whose images are
    // gone.
    skinManager.removeListener (this);
    normalImage.reset();
    overImage.reset();
    downImage.reset();
    disabledImage.reset();
    normalOn.reset();
    setLookAndFeel (nullptr);
}

std::unique_ptr<juce::Drawable> SvgButton::parseSvg (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

juce::Rectangle<float> SvgButton::getImageBounds() const
{
    const auto bounds = getLocalBounds().toFloat();
    // With the default inset of 2, a button of 24 by 20 leaves 20 by 16 for the icon.
    return { bounds.getX() + imageInset, bounds.getY() + imageInset,
             juce::jmax (0.0f, bounds.getWidth() - 2.0f * imageInset),
             juce::jmax (0.0f, bounds.getHeight() - 2.0f * imageInset) };
}

void SvgButton::updateImages()
{
    if (iconKind != 0)
        return;

    // Freshly parsed icons are white again, so the colours setIconColour searches for have to go
    // back to white as well, or it would find nothing to replace.
    iconColour = juce::Colours::white;
    pressedIconColour = juce::Colours::white;

    normalImage = parseSvg (svgData, svgSize);
    overImage = parseSvg (svgData, svgSize);
    downImage = parseSvg (svgData, svgSize);
    disabledImage = parseSvg (svgData, svgSize);
    normalOn = onSvgData != nullptr ? parseSvg (onSvgData, onSvgSize) : parseSvg (svgData, svgSize);
    // Leaves before anything is handed over, so the button keeps the images it had.
    if (normalImage == nullptr || normalOn == nullptr)
        return;

    const auto& skin = skinManager.getCurrentSkin();
    // Without an icon of its own the on state reuses the idle one in the background colour, which
    // contrasts with the accent-coloured face behind it; a separate on icon keeps its own colours.
    if (onSvgData == nullptr)
        normalOn->replaceColour (juce::Colours::white, skin.mainBackground);

    const auto idle = findColour (juce::TextButton::textColourOffId);
    normalImage->replaceColour (juce::Colours::white, idle);
    disabledImage->replaceColour (juce::Colours::white, idle.withAlpha (0.4f));

    setIconColour (skin.mainColor);
}

void SvgButton::setIconColour (juce::Colour colour)
{
    setColour (juce::TextButton::buttonOnColourId, colour);
    if (iconKind != 0)
        return;

    // iconColour moves on only when something was replaced, so it keeps naming the colour in the
    // drawable: white becomes red, and the next call searches for red.
    if (overImage != nullptr && overImage->replaceColour (iconColour, colour))
    {
        const auto pressed = skinManager.getCurrentSkin().lightTheme ? colour.brighter (0.4f) : colour.darker (0.4f);
        if (downImage != nullptr)
            downImage->replaceColour (pressedIconColour, pressed);
        iconColour = colour;
        pressedIconColour = pressed;
    }

    handImagesToButton();
}

void SvgButton::useSkinIconSet()
{
    const auto& set = skinManager.getCurrentSkin().getIconSet (iconKind);
    // Works on copies, so the skin's own set stays as it is; an empty source gives an empty image.
    const auto copy = [] (const std::unique_ptr<juce::Drawable>& source)
    {
        return source != nullptr ? source->createCopy() : std::unique_ptr<juce::Drawable>();
    };
    normalImage = copy (set.normal);
    overImage = copy (set.over);
    downImage = copy (set.down);
    disabledImage = copy (set.disabled);
    normalOn = copy (set.normalOn);
    handImagesToButton();
}

void SvgButton::handImagesToButton()
{
    setImages (normalImage.get(), overImage.get(), downImage.get(), disabledImage.get(), normalOn.get());
}

void SvgButton::skinChanged()
{
    updateImages();
    repaint();
}

void SvgButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto buttonStyle = getStyle();
    if (buttonStyle == ImageOnButtonBackground || buttonStyle == ImageOnButtonBackgroundOriginalSize)
        paintButtonBackground (g, *this,
                               findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                            : juce::TextButton::buttonColourId),
                               shouldDrawButtonAsDown, outlineAlphas);

    getLookAndFeel().drawDrawableButton (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void SvgButton::mouseMove (const juce::MouseEvent& e)
{
    juce::DrawableButton::mouseMove (e);
    showInfoOnMouseMove();
}

void SvgButton::mouseDown (const juce::MouseEvent& e)
{
    if (routeMouseDown (e))
        juce::DrawableButton::mouseDown (e);
}

void SvgButton::mouseUp (const juce::MouseEvent& e)
{
    if (routeMouseUp (e))
        juce::DrawableButton::mouseUp (e);
}
