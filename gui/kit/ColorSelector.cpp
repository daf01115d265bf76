/*
 * Keeps one opaque colour and its hue, saturation and brightness in step with a swatch grid, a
 * square and a strip. The square and strip hold references to the selector's h, s and v, but mouse
 * input goes through its setters, which store the value, refresh the views and then post a change
 * message. Two routes lead in: setCurrentColour derives h, s and v from a colour, while applyHsv
 * builds the colour from them. Both end in updateViews, so the views must exist before either
 * runs.
 */
#include "gui/kit/ColorSelector.h"
#include "gui/kit/CallOutPopup.h"

namespace
{
// A mouse position along a span with an edge on either side, as 0..1.
float proportionAlong (float position, int edge, int length)
{
    // The edges are taken off before dividing: position 43 in a length of 86 with edge 1 gives 42
    // / 84 = 0.5. A component not yet laid out has no span and yields 0 instead of a division by
    // zero.
    const int span = length - 2 * edge;
    if (span <= 0)
        return 0.0f;
    // A drag goes on reporting positions after it leaves the component, hence the clamp.
    return juce::jlimit (0.0f, 1.0f, (position - (float) edge) / (float) span);
}

bool differs (float a, float b)
{
    return ! juce::approximatelyEqual (a, b);
}
}

//==============================================================================
ColorSelector::ColorSelector (const juce::Array<juce::Colour>& swatchColours)
    : swatches (swatchColours)
{
    colourSpaceView = std::make_unique<ColourSpaceView> (*this, h, s, v, edge);
    hueSelector = std::make_unique<HueSelectorComp> (*this, h, edge);
    addAndMakeVisible (*colourSpaceView);
    addAndMakeVisible (*hueSelector);

    for (int i = 0; i < swatches.size(); ++i)
        addAndMakeVisible (swatchComponents.add (new SwatchComponent (*this, i)));

    updateViews();
}

// A deleted opener turns its safe pointer null, and one such opener silences all listeners, as the
// removal is not selective. Delivery comes before the views are torn down, so a listener can still
// query the selector.
ColorSelector::~ColorSelector()
{
    // The opener hears the last change before the selector goes, unless it has gone first.
    for (auto& opener : openers)
        if (opener == nullptr)
            removeAllChangeListeners();
    dispatchPendingMessages();
    swatchComponents.clear();
    hueSelector.reset();
    colourSpaceView.reset();
}

void ColorSelector::launch (const juce::Array<juce::Colour>& swatches, juce::Colour colour, juce::ChangeListener* listener,
                            juce::Component& parent, juce::Rectangle<int> target, int editorHeight,
                            juce::NotificationType notification)
{
    auto selector = std::make_unique<ColorSelector> (swatches);
    selector->setLookAndFeel (&parent.getLookAndFeel());
    // Listen first: a change message sent while nobody listens is dropped.
    selector->addOpener (listener);
    selector->setCurrentColour (colour, notification);
    // The call-out expects content that already has its size, so this precedes the launch, which
    // takes ownership.
    selector->setBounds (getSizeForEditorHeight (editorHeight));
    launchCallOutPopup (std::move (selector), target, &parent);
}

void ColorSelector::addOpener (juce::ChangeListener* listener)
{
    addChangeListener (listener);
    // A listener that is not a component is not tracked here, so it must outlive the selector or
    // remove itself.
    if (auto* component = dynamic_cast<juce::Component*> (listener))
        openers.add (component);
}

juce::Rectangle<int> ColorSelector::getSizeForEditorHeight (int editorHeight)
{
    // The width follows from the rounded height: 750 gives 84.375, rounded to 84, and then 1.75 ×
    // 84 = 147.
    const int height = juce::roundToInt (editorHeight * 0.1125);
    return { juce::roundToInt (1.75 * height), height };
}

void ColorSelector::setCurrentColour (juce::Colour newColour, juce::NotificationType notification)
{
    // Alpha is dropped before the comparison, so colours differing only in alpha count as equal.
    // The initial colour is transparent, so the first one set always gets through, black included.
    const auto opaque = newColour.withAlpha ((juce::uint8) 0xff);
    if (opaque == colour)
        return;

    colour = opaque;
    // A grey has no hue of its own, so setting one puts h back to 0 and the square turns red.
    colour.getHSB (h, s, v);
    updateViews();

    if (notification == juce::dontSendNotification)
        return;

    sendChangeMessage();
    // Delivers the message just posted at once, instead of leaving it to the message loop.
    if (notification == juce::sendNotificationSync)
        dispatchPendingMessages();
}

void ColorSelector::setSaturationAndBrightness (float saturation, float brightness)
{
    // Drag events that change neither value stop here, without a repaint or a message.
    if (! differs (saturation, s) && ! differs (brightness, v))
        return;

    s = saturation;
    v = brightness;
    applyHsv();
}

void ColorSelector::setHue (float hue)
{
    if (! differs (hue, h))
        return;

    // The bottom of the strip stores 1, not 0, so the marker stays there although both ends are
    // the same red.
    h = hue;
    applyHsv();
}

void ColorSelector::applyHsv()
{
    // h, s and v are not read back from the colour: dragging to black or grey would otherwise lose
    // the hue. Messages are asynchronous, so several quick changes can reach the listener as one,
    // and it reads the latest colour.
    colour = juce::Colour (h, s, v, 1.0f);
    updateViews();
    sendChangeMessage();
}

void ColorSelector::updateViews()
{
    colourSpaceView->updateIfNeeded();
    hueSelector->updateMarker();
}

void ColorSelector::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ColorSelector::resized()
{
    const float unit = (float) getHeight() / 4.0f;
    auto area = getLocalBounds();

    // Three square cells, each a quarter of the height, make a row. The extra pixel stops rounding
    // from wrapping the third: at height 83 they need 62.25, but the rounded width is 62.
    auto swatchArea = area.removeFromLeft (juce::jmin (area.getWidth(), juce::roundToInt (3.0f * unit) + 1));
    juce::FlexBox grid;
    grid.flexDirection = juce::FlexBox::Direction::row;
    grid.flexWrap = juce::FlexBox::Wrap::wrap;
    for (auto* swatch : swatchComponents)
        grid.items.add (juce::FlexItem (*swatch).withWidth (unit).withHeight (unit));
    grid.performLayout (swatchArea);

    hueSelector->setBounds (area.removeFromRight (juce::jmin (area.getWidth(), juce::roundToInt (unit))));
    // The square gets what is left: 147 − 64 − 21 = 62 wide at a height of 84.
    colourSpaceView->setBounds (area);
}

//==============================================================================
ColorSelector::ColourSpaceView::ColourSpaceView (ColorSelector& selector, float& hue, float& saturation,
                                                 float& brightness, int edgeSize)
    : owner (selector), h (hue), s (saturation), v (brightness), edge (edgeSize)
{
    addAndMakeVisible (marker);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

ColorSelector::ColourSpaceView::~ColourSpaceView() = default;

void ColorSelector::ColourSpaceView::paint (juce::Graphics& g)
{
    if (! colours.isValid())
    {
        // The image is built at half size, a quarter of the pixels, and stretched when drawn: a 62
        // × 84 view computes 31 × 42. A view under two pixels either way has nothing to build.
        const int width = getWidth() / 2, height = getHeight() / 2;
        if (width <= 0 || height <= 0)
            return;

        colours = juce::Image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData pixels (colours, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const float brightness = 1.0f - (float) y / (float) height;
            for (int x = 0; x < width; ++x)
                pixels.setPixelColour (x, y, juce::Colour (h, (float) x / (float) width, brightness, 1.0f));
        }
        // Records which hue the image shows; updateIfNeeded compares against it.
        lastHue = h;
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (colours, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                         .getTransformToFit (colours.getBounds().toFloat(),
                                                             getLocalBounds().reduced (edge).toFloat()),
                            false);
}

void ColorSelector::ColourSpaceView::resized()
{
    // The image's size depends on the view's, so the next paint has to rebuild it.
    colours = {};
    updateMarker();
}

void ColorSelector::ColourSpaceView::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void ColorSelector::ColourSpaceView::mouseDrag (const juce::MouseEvent& e)
{
    // y grows downwards, so brightness is inverted. In a 62 × 84 view with edge 1, the point (16,
    // 42) gives saturation 15 / 60 = 0.25 and brightness 1 − 41 / 82 = 0.5.
    owner.setSaturationAndBrightness (proportionAlong (e.position.x, edge, getWidth()),
                                      1.0f - proportionAlong (e.position.y, edge, getHeight()));
}

void ColorSelector::ColourSpaceView::updateIfNeeded()
{
    // Changes of saturation or brightness alone keep the image and just move the marker.
    if (differs (lastHue, h))
    {
        colours = {};
        repaint();
    }
    updateMarker();
}

void ColorSelector::ColourSpaceView::updateMarker()
{
    const int size = juce::roundToInt ((float) getHeight() * 0.15f);
    // The inverse of mouseDrag's mapping: 0.25 and 0.5 lead back to (16, 42). Both must use the
    // same edge, or the marker drifts from the mouse.
    const auto centre = juce::Point<float> ((float) edge + s * (float) (getWidth() - 2 * edge),
                                            (float) edge + (1.0f - v) * (float) (getHeight() - 2 * edge));
    marker.setBounds (juce::Rectangle<int> (size, size).withCentre (centre.roundToInt()));
}

ColorSelector::ColourSpaceView::ColourSpaceMarker::ColourSpaceMarker()
{
    // Lets a click on the marker reach the square beneath, so a drag can start there.
    setInterceptsMouseClicks (false, false);
}

void ColorSelector::ColourSpaceView::ColourSpaceMarker::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), ht = (float) getHeight();
    // A dark ring around a light one, so the marker shows on bright and dark colours alike.
    g.setColour (juce::Colour::greyLevel (0.1f));
    g.drawEllipse (1.0f, 1.0f, w - 2.0f, ht - 2.0f, 1.0f);
    g.setColour (juce::Colour::greyLevel (0.9f));
    g.drawEllipse (2.0f, 2.0f, w - 4.0f, ht - 4.0f, 1.0f);
}

//==============================================================================
ColorSelector::HueSelectorComp::HueSelectorComp (ColorSelector& selector, float& hue, int edgeSize)
    : owner (selector), h (hue), edge (edgeSize)
{
    addAndMakeVisible (marker);
}

ColorSelector::HueSelectorComp::~HueSelectorComp() = default;

void ColorSelector::HueSelectorComp::paint (juce::Graphics& g)
{
    juce::ColourGradient gradient;
    gradient.isRadial = false;
    gradient.point1 = { 0.0f, (float) edge };
    gradient.point2 = { 0.0f, (float) getHeight() };
    // The gradient blends linearly between stops, so they sit close together to follow the hue
    // circle.
    for (float stop = 0.0f; stop <= 1.0f; stop += 0.02f)
        gradient.addColour (stop, juce::Colour (stop, 1.0f, 1.0f, 1.0f));

    g.setGradientFill (gradient);
    g.fillRect (getLocalBounds().reduced (edge));
}

void ColorSelector::HueSelectorComp::resized()
{
    updateMarker();
}

void ColorSelector::HueSelectorComp::mouseDown (const juce::MouseEvent& e)
{
    mouseDrag (e);
}

void ColorSelector::HueSelectorComp::mouseDrag (const juce::MouseEvent& e)
{
    owner.setHue (proportionAlong (e.position.y, edge, getHeight()));
}

void ColorSelector::HueSelectorComp::updateMarker()
{
    const int markerHeight = juce::jmax (14, 2 * edge);
    // At height 84 and hue 0.5 the centre is 1 + 41 = 42, and the 14-pixel marker spans 35 to 49.
    const int centreY = juce::roundToInt ((float) edge + h * (float) (getHeight() - 2 * edge));
    marker.setBounds (0, centreY - markerHeight / 2, getWidth(), markerHeight);
}

ColorSelector::HueSelectorComp::HueSelectorMarker::HueSelectorMarker()
{
    setInterceptsMouseClicks (false, false);
}

void ColorSelector::HueSelectorComp::HueSelectorMarker::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), ht = (float) getHeight();
    juce::Path arrows;
    // Two triangles point inwards with their tips at the marker's mid height, which is the hue's
    // position; the middle 40 % of the strip stays visible between them.
    arrows.addTriangle (1.0f, 1.0f, 0.3f * w, 0.5f * ht, 1.0f, ht - 1.0f);
    arrows.addTriangle (w - 1.0f, 1.0f, 0.7f * w, 0.5f * ht, w - 1.0f, ht - 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.fillPath (arrows);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.strokePath (arrows, juce::PathStrokeType (1.2f));
}

//==============================================================================
ColorSelector::SwatchComponent::SwatchComponent (ColorSelector& selector, int swatchIndex)
    : owner (selector), index (swatchIndex)
{
}

void ColorSelector::SwatchComponent::paint (juce::Graphics& g)
{
    // Read from the opener's list at each paint, so an edited palette shows on the next repaint.
    g.setColour (owner.swatches[index]);
    g.fillRect (juce::Rectangle<int> (1, 1, getWidth() - 2, getHeight() - 2));
}

void ColorSelector::SwatchComponent::mouseDown (const juce::MouseEvent&)
{
    owner.setCurrentColour (owner.swatches[index], juce::sendNotificationAsync);
}
