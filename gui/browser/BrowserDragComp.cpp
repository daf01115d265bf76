/*
 * Turns a file selection into a path list and a fitted label, then paints that label as a rounded
 * strip. setFiles comes first, then fitToLabel, which has getDragLabel build the text and stores
 * the font; paint uses both and draws nothing while the text is empty.
 */
#include "gui/browser/BrowserDragComp.h"

#include "gui/kit/SkinManager.h"

BrowserDragComp::BrowserDragComp (SkinManager* skinManager) : skins (skinManager)
{
    setInterceptsMouseClicks (false, false);
}

int BrowserDragComp::setFiles (const juce::Array<juce::File>& selection)
{
    files.clear();
    for (auto& f : selection)
    {
        if (files.size() >= maxFiles)
            break;
        if (f.existsAsFile())
            files.add (f.getFullPathName());
    }
    return files.size();
}

juce::String BrowserDragComp::getDragLabel()
{
    labelText = {};
    if (! files.isEmpty())
    {
        labelText = juce::File (files[0]).getFileNameWithoutExtension();
        // With three files starting with kick.wav the label reads "kick (+2)".
        if (files.size() > 1)
            labelText << " (+" << (files.size() - 1) << ")";
    }
    return labelText;
}

void BrowserDragComp::fitToLabel (int availableWidth, int rowHeight)
{
    labelFont = getLookAndFeel().getLabelFont (*std::make_unique<juce::Label>()).withHeight (0.7f * (float) rowHeight);
    const auto text = getDragLabel();
    // The floor is a third of the browser, the ceiling nine tenths: of 300 pixels, a 50-pixel text
    // gets 100 and a 400-pixel text gets 270.
    const int width = juce::jmin (juce::roundToInt (0.9f * (float) availableWidth),
                                  juce::jmax (juce::roundToInt (1.1f * labelFont.getStringWidthFloat (text)), availableWidth / 3));
    setSize (juce::jmax (1, width), juce::jmax (1, rowHeight));
}

void BrowserDragComp::paint (juce::Graphics& g)
{
    if (labelText.isEmpty())
        return;
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    g.setColour (skins != nullptr ? skins->getCurrentSkin().extremeText : juce::Colours::white);
    g.setFont (labelFont);
    g.drawFittedText (labelText, getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}
