/*
 * Builds and draws title-bar buttons from vector shapes. create() describes each shape in its own
 * small coordinates and returns a button that holds two of them; paintButton() picks one by the
 * toggle state and scales it into a centred square, so a shape's proportions count and its units
 * do not. Colours are looked up at each paint: the background from the window's look-and-feel, the
 * shape's from the button itself.
 */
#include "gui/kit/DocWindowButton.h"
#include "gui/kit/TLookAndFeel.h"

DocWindowButton::DocWindowButton (const juce::String& name, juce::Path normal, juce::Path toggled)
    : juce::Button (name), normalShape (std::move (normal)), toggledShape (std::move (toggled))
{
}

DocWindowButton* DocWindowButton::create (int kind)
{
    constexpr float thickness = 0.15f;
    juce::Path shape;

    switch (kind)
    {
        case juce::DocumentWindow::minimiseButton:
            shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
            // Both slots get the same path, so the toggle state makes no visible difference here.
            return new DocWindowButton ("minimise", shape, shape);

        case juce::DocumentWindow::maximiseButton:
        {
            shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
            shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);

            // Drawn in units of 100, unlike the plus above: an open corner behind, and in front of
            // it a full square from 45 to 145.
            juce::Path restore;
            restore.startNewSubPath (45.0f, 100.0f);
            restore.lineTo (0.0f, 100.0f);
            restore.lineTo (0.0f, 0.0f);
            restore.lineTo (100.0f, 0.0f);
            restore.lineTo (100.0f, 45.0f);
            restore.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
            // Turns the outline into a band 30 units wide, because paintButton() fills paths and
            // does not stroke them.
            juce::PathStrokeType (30.0f).createStrokedPath (restore, restore);
            return new DocWindowButton ("maximise", shape, restore);
        }

        case juce::DocumentWindow::closeButton:
            shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
            shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
            return new DocWindowButton ("close", shape, shape);

        default:
            return nullptr;
    }
}

void DocWindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto* window = findParentComponentOfClass<juce::ResizableWindow>();
    // Without a window, or under another look-and-feel, this is null and a mid grey serves as the
    // background.
    auto* ours = window != nullptr ? dynamic_cast<TLookAndFeel*> (&window->getLookAndFeel()) : nullptr;
    auto background = ours != nullptr ? ours->findColour (juce::ResizableWindow::backgroundColourId) : juce::Colour (0xff808080);
    auto foreground = findColour (juce::DocumentWindow::textColourId);

    if (! isEnabled() || down)
        foreground = foreground.withAlpha (0.6f);

    g.fillAll (background);

    if (highlighted)
    {
        // Laid over the background, so a pressed button's 0.6 alpha blends with it; after the swap
        // the shape is drawn in the background colour.
        g.fillAll (foreground);
        std::swap (foreground, background);
    }

    g.setColour (foreground);
    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto h = (float) getHeight();
    // Taking 0.3 of the height off each side leaves 0.4: a button 30 pixels high gets a 12 pixel
    // shape.
    const auto square = juce::Rectangle<float> (h, h).withCentre (getLocalBounds().toFloat().getCentre()).reduced (h * 0.3f);
    g.fillPath (shape, shape.getTransformToScaleToFit (square, true));
}
