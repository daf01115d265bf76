/*
 * Draws the active pad's equaliser curve and lets the mouse edit its four bands through handles on
 * the plot. attachToActiveTarget picks the equaliser, and the mouse methods then find a band with
 * hitTestBand and write its parameters through setBandValue, which opens a host gesture that
 * endGestures closes. The curves are cached paths, rebuilt by updatePlots when the pad, the size
 * or the "guiEqUpdatePlot" property changes, while the handles are placed from the parameters at
 * each paint. Parameter lookups go through bandParameter, which may return null.
 */
#include "gui/mixer/EQ4Comp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"
#include "gui/kit/InfoLabel.h"

namespace
{
    // The plot spans ten octaves from 20 Hz, so its right edge is 20480 Hz, and it runs from -24
    // dB at the bottom to +24 dB at the top.
    constexpr float lowestFrequency = 20.0f;
    constexpr float octavesShown = 10.0f;
    constexpr float gainRangeDb = 24.0f;
    constexpr float minWidth = 0.2f, maxWidth = 5.0f;
    constexpr float widthFirstStep = 0.2f, widthPerHeight = 4.8f;
    // The response paths' scale: pixels per doubling of the magnitude for the plot's height.
    constexpr float responseScaleDivisor = 15.848933f;
}

EQ4Comp::EQActiveButton::EQActiveButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, int bandIndex)
    : TextButton (processor, infoLabel, "", 0, juce::String (bandIndex + 1))
{
    setClickingTogglesState (true);
}

// JUCE sends pointer events to the topmost component, so the buttons pass theirs on in the panel's
// coordinates. Without the forwarded enter, moving onto a button would count as leaving the panel
// and the handles would vanish.
void EQ4Comp::EQActiveButton::mouseMove (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseMove (e.getEventRelativeTo (parent));
    TextButton::mouseMove (e);
}

void EQ4Comp::EQActiveButton::mouseEnter (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseEnter (e.getEventRelativeTo (parent));
    TextButton::mouseEnter (e);
}

void EQ4Comp::EQActiveButton::mouseExit (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseExit (e.getEventRelativeTo (parent));
    TextButton::mouseExit (e);
}

EQ4Comp::EQ4Comp (RimbaltoAudioProcessor& p, InfoLabel& info)
    : SectionBase (p, info, nullptr, 1)
{
    setName ("Equaliser");
    setInterceptsMouseClicks (true, true);
    for (int band = 0; band < 4; ++band)
    {
        auto* button = bandButtons.add (new EQActiveButton (p, &info, band));
        juce::String help ("EQ Band ");
        setControlInfo (*button, "PAD", help + juce::String (band + 1));
        addAndMakeVisible (button);
    }
    setTooltip ("Shift + Left-click on Band to reset, Right-click + drag Band to tune width");
    finishConstruction();
}

EQ4Comp::~EQ4Comp()
{
    // The pending update goes first so that no callback arrives later. Open gestures are closed
    // while the parameters can still be looked up, and then the buttons and listeners let go.
    cancelPendingUpdate();
    endGestures();
    for (auto* button : bandButtons)
        button->detachFromParameter();
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void EQ4Comp::attachToActiveTarget()
{
    // This must come before the equaliser pointer changes: endGestures finds its parameters
    // through that pointer, and after the switch it would end gestures on the new pad that were
    // begun on the old one.
    endGestures();
    auto* pad = pads.getPad ((int) appState.getProperty (StateIds::guiActivePad, 0));
    if (pad == nullptr || ! resolveTarget())
        return;
    equaliser = &pad->getEqualiser();
    for (int band = 0; band < 4; ++band)
    {
        auto* eqBand = equaliser->getBand (band);
        if (eqBand != nullptr && eqBand->hasParamId (ParamKeys::EqActive))
            bandButtons[band]->attachToParameter (equaliser->getBandParameter (eqBand->getParamId (ParamKeys::EqActive)));
    }
    updatePlots();
    repaint (plot);
}

// Null means that there is no equaliser yet, no such band, or no such parameter in the band;
// callers have to test for it.
juce::RangedAudioParameter* EQ4Comp::bandParameter (int band, const char* key) const
{
    if (equaliser == nullptr)
        return nullptr;
    auto* eqBand = equaliser->getBand (band);
    if (eqBand == nullptr || ! eqBand->hasParamId (key))
        return nullptr;
    return equaliser->getBandParameter (eqBand->getParamId (key));
}

bool EQ4Comp::isBandActive (int band) const
{
    auto* parameter = bandParameter (band, ParamKeys::EqActive);
    return parameter != nullptr && parameter->getValue() > 0.5f;
}

// A drag is one gesture per band: begun at the first movement, ended on release.
void EQ4Comp::setBandValue (int band, const char* key, float plainValue)
{
    if (auto* parameter = bandParameter (band, key))
    {
        // The gesture covers frequency, gain and width together, whichever of them changes, so the
        // two writes of one left drag share it. Moving to another band closes the earlier gesture
        // first.
        if (draggedBand != band)
        {
            endGestures();
            draggedBand = band;
            for (auto* k : { ParamKeys::EqFreq, ParamKeys::EqGain, ParamKeys::EqWidth })
                if (auto* each = bandParameter (band, k))
                    each->beginChangeGesture();
        }
        // The host takes values from 0 to 1. JUCE's conversion first limits the plain value to the
        // parameter's range, so a drag beyond the plot stops at the range's end.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }
}

void EQ4Comp::endGestures()
{
    // -1 means that no gesture is open, so calls from mouseUp after a plain click, or from the
    // destructor, do nothing.
    if (draggedBand < 0)
        return;
    for (auto* k : { ParamKeys::EqFreq, ParamKeys::EqGain, ParamKeys::EqWidth })
        if (auto* each = bandParameter (draggedBand, k))
            each->endChangeGesture();
    draggedBand = -1;
}

float EQ4Comp::frequencyToX (float hz) const noexcept
{
    // The lower limit keeps the logarithm away from zero and negative values. 640 Hz lies five
    // octaves above 20 Hz and so lands in the middle of the plot.
    return (float) plot.getX() + (float) plot.getWidth() * std::log2 (juce::jmax (hz, 1.0e-3f) / lowestFrequency) / octavesShown;
}

float EQ4Comp::xToFrequency (float x) const noexcept
{
    // This is the inverse of frequencyToX; a plot without width would divide by zero. Positions
    // outside the plot give frequencies outside its range.
    if (plot.getWidth() <= 0)
        return lowestFrequency;
    return lowestFrequency * std::pow (2.0f, octavesShown * (x - (float) plot.getX()) / (float) plot.getWidth());
}

float EQ4Comp::gainToY (float gainFactor) const noexcept
{
    // The gain is a linear factor: 1.0 is 0 dB and lands at half height, 2.0 is about 6 dB and
    // lands about 63 % up. Zero, and whatever lies below -24 dB, sits on the bottom edge.
    const float db = gainFactor > 0.0f ? 20.0f * std::log10 (gainFactor) : -1000.0f;
    const float e = db > -gainRangeDb ? db + gainRangeDb : 0.0f;
    return (float) plot.getBottom() - (float) plot.getHeight() * e / (2.0f * gainRangeDb);
}

float EQ4Comp::yToGain (float y) const noexcept
{
    if (plot.getHeight() <= 0)
        return 1.0f;
    const float db = 2.0f * gainRangeDb * ((float) plot.getBottom() - y) / (float) plot.getHeight() - gainRangeDb;
    // The bottom edge means silence, a factor of 0.0, not the 0.063 that -24 dB would give;
    // gainToY maps 0.0 back to the same edge.
    return db <= -gainRangeDb ? 0.0f : std::pow (10.0f, 0.05f * db);
}

juce::Point<float> EQ4Comp::getHandlePosition (int band) const
{
    auto* frequency = bandParameter (band, ParamKeys::EqFreq);
    auto* gain = bandParameter (band, ParamKeys::EqGain);
    if (frequency == nullptr || gain == nullptr)
        return {};
    return { frequencyToX (frequency->convertFrom0to1 (frequency->getValue())), gainToY (gain->convertFrom0to1 (gain->getValue())) };
}

// A handle at -24 dB or at an end of the frequency range sits on the plot's edge: the part of it
// that lies outside can be grabbed too.
bool EQ4Comp::isInsidePlot (juce::Point<float> position) const
{
    return ! plot.isEmpty() && plot.toFloat().expanded (handleRadius).contains (position);
}

bool EQ4Comp::hitTestBand (int band, juce::Point<float> position)
{
    // Each call clears the offset, even on a miss, so a loop over the bands has to stop at the
    // first hit to keep it.
    grabOffset = {};
    if (! isBandActive (band))
        return false;
    const auto handle = getHandlePosition (band);
    if (std::abs (handle.x - position.x) < handleRadius && std::abs (handle.y - position.y) < handleRadius)
    {
        // The offset stops the handle from jumping to the pointer: with the handle at x = 100 and
        // a press at 104 it is -4, and the drag adds it to the pointer's position.
        grabOffset = handle - position;
        return true;
    }
    return false;
}

void EQ4Comp::updatePlots()
{
    if (equaliser == nullptr)
        return;
    const float scale = 2.0f * (float) plot.getHeight() / responseScaleDivisor;
    for (int band = 0; band < 4; ++band)
    {
        bandPaths[(size_t) band].clear();
        if (auto* eqBand = equaliser->getBand (band))
            EQ4Processor::buildResponsePath (bandPaths[(size_t) band], eqBand->magnitudes, plot.withX (plot.getX() + 1), scale);
    }
    responsePath.clear();
    EQ4Processor::buildResponsePath (responsePath, equaliser->getTotalResponse(), plot, scale);
}

void EQ4Comp::handleAsyncUpdate()
{
    // The flag is taken and cleared in one step, so an update still queued after a direct call
    // finds it false and does nothing.
    if (plotUpdatePending.exchange (false))
    {
        updatePlots();
        repaint (plot);
    }
}

void EQ4Comp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::guiEqUpdatePlot)
    {
        // Several changes in a row make one rebuild; another thread only raises the flag.
        plotUpdatePending.store (true);
        if (juce::MessageManager::existsAndIsCurrentThread())
            handleAsyncUpdate();
        else
            triggerAsyncUpdate();
        return;
    }
    SectionBase::valueTreePropertyChanged (tree, property);
}

void EQ4Comp::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    if (chooseControlColour (force, colour))
    {
        // The handles are painted rather than being child components, so their colour is kept for
        // paint.
        handleColour = colour;
        for (auto* button : bandButtons)
            button->setColour (juce::TextButton::buttonOnColourId, colour);
        repaint (plot);
    }
    SectionBase::applyPadColorToControls (force);
}

void EQ4Comp::lookAndFeelChanged()
{
    applyPadColorToControls (true);
}

void EQ4Comp::resized()
{
    auto area = getLocalBounds();
    auto strip = area.removeFromLeft (juce::jmin (area.getWidth(), juce::roundToInt (0.065f * (float) getWidth())));
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The column adds up to 4.5 shares: at a height of 90 px the buttons are 20 px high with 2 px
    // gaps.
    column.items.add (juce::FlexItem().withFlex (0.1f));
    for (auto* button : bandButtons)
    {
        column.items.add (juce::FlexItem (*button).withFlex (1.0f));
        column.items.add (juce::FlexItem().withFlex (0.1f));
    }
    column.performLayout (strip);

    const int k = juce::roundToInt (getKnobsBlockDiv());
    plot = { area.getX() + k, area.getY(), juce::jmax (0, area.getWidth() - k), area.getHeight() };
    labelFont = getLookAndFeel().getPopupMenuFont();
    handleRadius = 0.08f * (float) getHeight();
    // The cached paths are in pixels, so they must be rebuilt once the plot has its new size.
    updatePlots();
}

void EQ4Comp::paint (juce::Graphics& g)
{
    if (equaliser == nullptr || ! equaliser->isAnyBandActive() || plot.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    const bool light = skins.getCurrentSkin().lightTheme;
    const auto contrast = light ? juce::Colours::black : juce::Colours::white;
    const float left = (float) plot.getX(), top = (float) plot.getY();
    const float width = (float) plot.getWidth(), height = (float) plot.getHeight();
    g.setFont (labelFont.withHeight (labelFont.getHeight() * 0.8f));

    // The lines stand two octaves apart, labelled 80, 320, 1.3k and 5.1k; the fifth falls on the
    // right edge and has no label.
    for (int i = 1; i <= 5; ++i)
    {
        const int x = juce::roundToInt (left + (float) i * width * 0.2f);
        g.setColour (contrast.withAlpha (0.05f));
        g.drawVerticalLine (x, top, top + height);
        if (i <= 4)
        {
            const float f = lowestFrequency * std::pow (2.0f, 2.0f * (float) i);
            const auto text = f < 1000.0f ? juce::String (juce::roundToInt (f)) : juce::String (f / 1000.0f, 1) + "k";
            g.setColour (contrast.withAlpha (0.2f));
            g.drawFittedText (text, juce::roundToInt ((float) x - 0.1f * width), (int) top + (int) height - juce::roundToInt (0.15f * height),
                              juce::roundToInt (0.2f * width), juce::roundToInt (0.15f * height), juce::Justification::centred, 1);
        }
    }
    g.setColour (contrast.withAlpha (0.05f));
    for (float q : { 0.25f, 0.5f, 0.75f })
        g.drawHorizontalLine (juce::roundToInt (top + q * height), left, left + width);
    g.setColour (contrast.withAlpha (0.2f));
    const int labelX = juce::roundToInt (left + 0.91f * width), labelW = juce::roundToInt (0.1f * width);
    const int labelH = juce::roundToInt (0.5f * height);
    // The two label boxes halve the height, so their centred texts sit on the lines at 0.25 and
    // 0.75, which are +12 and -12 dB.
    g.drawFittedText ("+12", labelX, (int) top, labelW, labelH, juce::Justification::centred, 1);
    g.drawFittedText ("-12", labelX, (int) top + labelH, labelW, labelH, juce::Justification::centred, 1);

    if (! responsePath.isEmpty())
    {
        g.setColour (contrast);
        g.strokePath (responsePath, juce::PathStrokeType (2.0f));
        // A copy is extended to the 0 dB line, back to the left edge and closed, which fills the
        // area between curve and line. The stroked path stays open, so these extra edges get no
        // outline.
        auto filled = responsePath;
        const float middle = top + 0.5f * height;
        const auto end = filled.getCurrentPosition();
        filled.lineTo (end.x, middle);
        filled.lineTo (left, middle);
        filled.closeSubPath();
        g.setColour (contrast.withAlpha (0.1f));
        g.fillPath (filled);
    }

    if (! pointerOver)
        return;
    const auto backdrop = light ? juce::Colours::white : juce::Colours::black;
    for (int band = 0; band < 4; ++band)
    {
        if (! isBandActive (band))
            continue;
        const auto centre = getHandlePosition (band).roundToInt().toFloat();
        g.setColour (handleColour);
        if (band == hoveredBand)
            g.strokePath (bandPaths[(size_t) band], juce::PathStrokeType (2.0f));
        g.fillEllipse (juce::Rectangle<float> (2.0f * handleRadius, 2.0f * handleRadius).withCentre (centre));
        g.setColour (backdrop);
        g.drawFittedText (juce::String (band + 1), juce::Rectangle<float> (2.0f * handleRadius, 2.0f * handleRadius).withCentre (centre).toNearestInt(),
                          juce::Justification::centred, 1);
    }
}

void EQ4Comp::mouseMove (const juce::MouseEvent& e)
{
    pointerOver = true;
    const auto position = e.getEventRelativeTo (this).position;
    for (int band = 0; band < 4; ++band)
    {
        // The first hit wins, so where handles overlap the lower band number is taken.
        if (equaliser != nullptr && hitTestBand (band, position))
        {
            bandHovered = bandParameter (band, ParamKeys::EqGain) != nullptr;
            if (hoveredBand != band)
            {
                hoveredBand = band;
                repaint (plot);
            }
            return;
        }
    }
    hoveredBand = -1;
    bandHovered = false;
    repaint (plot);
}

void EQ4Comp::mouseEnter (const juce::MouseEvent&)
{
    pointerOver = true;
    repaint (plot);
}

void EQ4Comp::mouseExit (const juce::MouseEvent&)
{
    pointerOver = false;
    repaint (plot);
}

void EQ4Comp::mouseDown (const juce::MouseEvent& e)
{
    if (equaliser == nullptr || ! isInsidePlot (e.position))
        return;
    for (int band = 0; band < 4; ++band)
    {
        if (! hitTestBand (band, e.position))
            continue;
        hoveredBand = band;
        bandHovered = true;
        if (e.mods.isShiftDown() && e.mods.isLeftButtonDown())
        {
            equaliser->resetBand (band, false);
        }
        else if (e.mods.isRightButtonDown())
        {
            // The drag works from this starting point and width instead of adding up steps, so
            // going past a limit and back returns to the same width.
            mouseDownPoint = e.getPosition();
            if (auto* width = bandParameter (band, ParamKeys::EqWidth))
                widthAtMouseDown = width->convertFrom0to1 (width->getValue());
        }
        break;
    }
}

void EQ4Comp::mouseDrag (const juce::MouseEvent& e)
{
    pointerOver = true;
    // With Shift held the drag goes on as any other: a Shift-click resets the band, and the
    // handle then follows the pointer from its reset place.
    if (equaliser == nullptr || hoveredBand < 0 || ! bandHovered || plot.isEmpty())
        return;
    if (e.mods.isRightButtonDown())
    {
        // Dragging down widens, up narrows. The first movement already adds one step of 0.2, so a
        // full plot height down adds 5.0 in all and a full height up takes away 4.6.
        const float travel = juce::jlimit (-(float) plot.getHeight(), (float) plot.getHeight(), (float) (e.y - mouseDownPoint.y));
        // With a plot 200 px high and a width of 1.0 at the press, dragging 50 px down gives 1.0 +
        // 0.2 + 1.2 = 2.4; a full 200 px would give 6.0 and is held at 5.0.
        setBandValue (hoveredBand, ParamKeys::EqWidth,
                      juce::jlimit (minWidth, maxWidth, widthAtMouseDown + widthFirstStep + widthPerHeight * travel / (float) plot.getHeight()));
    }
    else if (e.mods.isLeftButtonDown())
    {
        const auto position = e.position + grabOffset;
        setBandValue (hoveredBand, ParamKeys::EqFreq, xToFrequency (position.x));
        setBandValue (hoveredBand, ParamKeys::EqGain, yToGain (position.y));
    }
    // This moves the handle at once; the curve follows when updatePlots next runs.
    repaint (plot);
}

void EQ4Comp::mouseUp (const juce::MouseEvent&)
{
    grabOffset = {};
    endGestures();
}

void EQ4Comp::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (equaliser == nullptr || ! e.mods.isLeftButtonDown() || ! isInsidePlot (e.position))
        return;
    for (int band = 0; band < 4; ++band)
    {
        // Only the horizontal distance counts, so a double-click above or below a handle works
        // too. Inactive bands are skipped, so this switches bands off, and the loop goes on to any
        // other active band within reach.
        if (! isBandActive (band) || std::abs (getHandlePosition (band).x - e.position.x) >= handleRadius)
            continue;
        if (auto* active = bandParameter (band, ParamKeys::EqActive))
        {
            active->beginChangeGesture();
            active->setValueNotifyingHost (active->getValue() < 0.5f ? 1.0f : 0.0f);
            active->endChangeGesture();
        }
    }
}
