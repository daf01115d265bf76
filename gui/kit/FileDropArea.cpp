/*
 * Fills itself with a translucent skin colour and centres one of two fixed texts on it. The colour
 * is cached by lookAndFeelChanged(), while the font and the text colour are fetched at each paint.
 */
#include "gui/kit/FileDropArea.h"
#include "core/RimbaltoAudioProcessor.h"

FileDropArea::FileDropArea (RimbaltoAudioProcessor& p, const juce::String& firstText, const juce::String& secondText)
    : skinManager (p.skinManager)
{
    texts.add (firstText);
    texts.add (secondText);
    setLookAndFeel (&p.lookAndFeel);
    // Fetches the skin colour now, so that the first paint has one.
    lookAndFeelChanged();
}

FileDropArea::~FileDropArea()
{
    setLookAndFeel (nullptr);
}

void FileDropArea::setShownText (int index)
{
    // texts holds just two entries, so 5 shows the second and -1 the first.
    const int clamped = juce::jlimit (0, 1, index);
    if (clamped != shownText)
    {
        shownText = clamped;
        repaint();
    }
}

void FileDropArea::lookAndFeelChanged()
{
    backgroundColour = skinManager.getCurrentSkin().dropAreaColor.withAlpha (0.8f);
    repaint();
}

void FileDropArea::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    auto font = getLookAndFeel().getPopupMenuFont();
    font.setHeight (font.getHeight() * fontFactor);
    g.setFont (font);
    g.setColour (getLookAndFeel().findColour (juce::Label::textColourId));
    g.drawText (texts[shownText], getLocalBounds(), juce::Justification::centred, true);
}
