/*
 * Gives derived dialogs a shared box, title and close button, leaving the closing itself to their
 * closeDialog. The constructor stores the two size fractions, resized turns them into titleArea
 * and bodyArea, and paint fills those same rectangles, so drawing and child layout agree. Colours
 * come from the current skin, read at every paint for the box and in lookAndFeelChanged for the
 * title and close button.
 */
#include "gui/editor/DialogCompBase.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"
#include "BinaryData.h"

DialogCompBase::DialogCompBase (RimbaltoAudioProcessor& p, InfoLabel& info, double widthShare,
                                double heightShare, const juce::String& title, bool hasCloseButton)
    : processor (p), skins (&p.skinManager), infoLabel (info), widthFraction (widthShare), heightFraction (heightShare)
{
    setLookAndFeel (&processor.lookAndFeel);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.getProperties().set ("fontSizeMod", 1.3);
    addAndMakeVisible (titleLabel);

    if (hasCloseButton)
    {
        closeButton = std::make_unique<SvgButton> (p, &info, "", ControlType::None, BinaryData::ClearIcon_svg, BinaryData::ClearIcon_svgSize);
        closeButton->onClick = [this] { closeDialog(); };
        addAndMakeVisible (*closeButton);
    }

    // Colours the close button too, which did not exist yet when setLookAndFeel ran above.
    lookAndFeelChanged();
}

DialogCompBase::~DialogCompBase()
{
    setLookAndFeel (nullptr);
}

void DialogCompBase::lookAndFeelChanged()
{
    const auto mainColor = skins->getCurrentSkin().mainColor;
    titleLabel.setColour (juce::Label::textColourId, mainColor);

    if (closeButton != nullptr)
        closeButton->setIconColour (mainColor);
}

void DialogCompBase::paint (juce::Graphics& g)
{
    const auto& skin = skins->getCurrentSkin();
    g.fillAll (skin.extremeBackground.withAlpha (0.8f));
    g.setColour (skin.tabBackground);
    g.fillRect (bodyArea);
    g.setColour (skin.barBackground);
    g.fillRect (titleArea);
    g.drawRect (bodyArea, 1);
}

void DialogCompBase::resized()
{
    const auto local = getLocalBounds();
    // For an 800 by 600 dialog with both fractions 0.5 the box is 400 by 300 at (200, 150). The
    // title bar is 5% of the dialog's height, 30, leaving a body of 270; capping it at h keeps the
    // body height from going negative.
    const int w = juce::jmax (0, juce::roundToInt (widthFraction * getWidth()));
    const int h = juce::jmax (0, juce::roundToInt (heightFraction * getHeight()));
    const int x = local.getX() + local.getWidth() / 2 - w / 2;
    const int y = local.getY() + local.getHeight() / 2 - h / 2;
    const int t = juce::jmin (h, juce::roundToInt (getHeight() * 0.05));

    titleArea = { x, y, w, t };
    bodyArea = { x, y + t, w, h - t };
    titleLabel.setBounds (titleArea);

    if (closeButton != nullptr)
    {
        const int s = juce::jmin (w, t);
        const int o = juce::roundToInt (t * 0.1);
        closeButton->setBounds (x + w - s + o, y + o, juce::jmax (0, s - 2 * o), juce::jmax (0, t - 2 * o));
    }
}
