#include "gui/kit/BackgroundBase.h"
#include "core/RimbaltoAudioProcessor.h"

BackgroundBase::BackgroundBase (RimbaltoAudioProcessor& p)
    : skinManager (p.skinManager)
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&p.lookAndFeel);
}

BackgroundBase::~BackgroundBase()
{
    setLookAndFeel (nullptr);
}

void BackgroundBase::lookAndFeelChanged()
{
    updateColour();
    resized();
    repaint();
}

void BackgroundBase::resized()
{
    gradient = juce::ColourGradient::vertical (backgroundColour.brighter (0.1f), 0.0f,
                                               backgroundColour.darker (0.1f), (float) getHeight());
}

void BackgroundBase::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Rectangle<float> shape (bounds.getX() + 0.25f, bounds.getY() + 0.25f, juce::jmax (0.0f, bounds.getWidth() - 0.5f),
                                        juce::jmax (0.0f, bounds.getHeight() - 0.5f));
    // Away from the rounded edge every pixel is the gradient's own colour, one per row (JUCE's
    // vertical gradients are), whatever lies beneath: those rows are filled flat from colours
    // taken once per size and colour, which costs a fraction of the gradient's per-pixel work
    // over these large panels. Only the edge is filled with the gradient itself. Drawn scaled
    // (the rows no longer fall on pixels) or with a see-through colour, all of it is.
    const juce::Rectangle<int> inside (1, 4, getWidth() - 2, getHeight() - 8);
    g.setGradientFill (gradient);
    if (inside.isEmpty() || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f
        || ! gradient.getColourAtPosition (0.0).isOpaque() || ! gradient.getColourAtPosition (1.0).isOpaque())
    {
        g.fillRoundedRectangle (shape, 3.0f);
        return;
    }

    if (rowColours.size() != (size_t) getHeight() || ! (rowGradient == gradient))
    {
        juce::Image column (juce::Image::RGB, 1, getHeight(), false);
        {
            juce::Graphics c (column);
            c.setGradientFill (gradient);
            c.fillRect (column.getBounds());
        }
        rowColours.resize ((size_t) getHeight());
        for (int y = 0; y < getHeight(); ++y)
            rowColours[(size_t) y] = column.getPixelAt (0, y);
        rowGradient = gradient;
    }

    {
        juce::Graphics::ScopedSaveState keep (g);
        g.excludeClipRegion (inside);
        g.fillRoundedRectangle (shape, 3.0f);
    }
    for (int y = inside.getY(); y < inside.getBottom();)
    {
        int end = y + 1;
        while (end < inside.getBottom() && rowColours[(size_t) end] == rowColours[(size_t) y])
            ++end;
        g.setColour (rowColours[(size_t) y]);
        g.fillRect (inside.getX(), y, inside.getWidth(), end - y);
        y = end;
    }
}
