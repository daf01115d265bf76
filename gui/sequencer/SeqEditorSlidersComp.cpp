/*
 * Turns mouse strokes across the bars into step values for one pad row and lane. A press starts a
 * gesture, drawing puts values into the bars and the temporary tree, and the release compares the
 * bars marked in setInGesture with the pattern store, writes the differences and commits them
 * together. The row operations skip the gesture: they go through applyToNotes, which writes to the
 * store directly. Changes of pad, lane or pattern arrive as property changes on the app state and
 * make the bars read the store again.
 */
#include "gui/sequencer/SeqEditorSlidersComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "midi/SequencerProcessor.h"
#include <utility>

namespace
{
    // The limits the row operations keep each lane to (velocity never drops to "no note").
    juce::Range<int> operationLimits (int lane)
    {
        if (lane == 0)
            return { 1, 127 };
        const auto& l = SeqLanes::get (lane);
        return { l.minimum, l.maximum };
    }
}

SeqEditorSlidersComp::SeqEditorSlidersComp (RimbaltoAudioProcessor& p, InfoLabel& infoLine, juce::ValueTree& temp)
    : processor (p), infoLabel (infoLine), sequencer (*p.midiManager.getSequencer()),
      appState (p.getAppState()), prefTree (p.getPrefTree()), tempValues (temp)
{
    // This calls lookAndFeelChanged at once, while there are no bars yet;
    // updateInactiveStepsOverlay copes with that by dropping the overlay.
    setLookAndFeel (&processor.lookAndFeel);
    barColour = processor.lookAndFeel.getSkin().mainColor;
    activePad = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    lane = juce::jlimit (0, 7, (int) appState.getProperty (StateIds::guiSeqEditorSlidersMode, 0));
    // Needs the colour, pad and lane set above, because it fills the new bars with stored values
    // straight away.
    rebuildSliders();
    appState.addListener (this);
    tempValues.addListener (this);
    setOpaque (true);
}

SeqEditorSlidersComp::~SeqEditorSlidersComp()
{
    appState.removeListener (this);
    tempValues.removeListener (this);
    setLookAndFeel (nullptr);
}

int SeqEditorSlidersComp::currentPattern() const { return sequencer.getCurrentPattern(); }
int SeqEditorSlidersComp::patternLength() const  { return sequencer.getPatternStore().getPatternLength (currentPattern()); }

// The velocity default is kept at 1 or more, so resetting a step never removes its note.
int SeqEditorSlidersComp::defaultValue() const
{
    switch (lane)
    {
        case 0:  return juce::jlimit (1, 127, (int) prefTree.getProperty (StateIds::SeqDefaultNoteVelocity, 127));
        case 1:  return 100;
        case 2:  return 1;
        default: return 0;
    }
}

//==============================================================================
void SeqEditorSlidersComp::rebuildSliders()
{
    // Deletes the old bars, so pointers obtained from getBar are invalid afterwards. The number of
    // bars stays fixed until the next rebuild, which is why other methods check a step against
    // both bars.size() and patternLength().
    bars.clear();
    const int length = patternLength();
    for (int i = 0; i < length; ++i)
    {
        auto* bar = bars.add (new SeqEditorSlider (processor, &infoLabel));
        bar->step = i;
        // A listener per bar: the bars' own mouse handlers do nothing, this component draws.
        bar->addMouseListener (this, false);
        addAndMakeVisible (bar);
    }
    // Layout comes before refreshValues, since the overlay takes its left edge from the position
    // of a bar.
    resized();
    setBarColour (barColour);
    refreshValues();
}

void SeqEditorSlidersComp::setBarColour (juce::Colour colour)
{
    barColour = colour;
    for (auto* bar : bars)
        bar->setFillColour (colour);
}

int SeqEditorSlidersComp::storedValue (const SeqEditorSlider& bar) const
{
    const auto& store = sequencer.getPatternStore();
    const int pattern = currentPattern();
    if (lane == 1 && store.getVelocity (activePad, bar.step, pattern) <= 0)
        return 1;
    return SeqLanes::read (store, lane, activePad, bar.step, pattern);
}

bool SeqEditorSlidersComp::releaseStores (int step) const
{
    return lane == 0 || sequencer.getPatternStore().getVelocity (activePad, step, currentPattern()) > 0;
}

void SeqEditorSlidersComp::refreshValues()
{
    const auto& l = SeqLanes::get (lane);
    for (auto* bar : bars)
    {
        // Lanes from 3 on are signed and are drawn from the centre.
        bar->getProperties().set ("bidirectSlider", lane >= 3);
        bar->setFillColour (barColour);
        // The range must be set before the value: a slider limits setValue to its current range,
        // so after a lane change the new value would be cut to the old lane's limits.
        bar->setRange (l.minimum, l.maximum, 1.0);
        bar->setValue (storedValue (*bar), juce::sendNotificationAsync);
        bar->repaint();
    }
    updateInactiveStepsOverlay();
}

void SeqEditorSlidersComp::refreshAfterRecording()
{
    // Called repeatedly, but re-reads the bars only when the row's step has changed: steps 4, 4, 5
    // give two refreshes. A stopped sequencer counts as step 0, so stopping at another step gives
    // one last refresh.
    const int step = sequencer.isPlaying() ? sequencer.getRowStep (activePad) : 0;
    if (step == lastSeenPlayingStep)
        return;
    lastSeenPlayingStep = step;
    if (juce::isPositiveAndBelow (step, patternLength()))
        refreshValues();
}

void SeqEditorSlidersComp::updateInactiveStepsOverlay()
{
    rowLength = sequencer.getPatternStore().getRowLength (currentPattern(), activePad);
    // No overlay when the row has no length of its own or covers all the bars. Past this check
    // rowLength - 1 is a valid bar index.
    if (rowLength <= 0 || rowLength >= bars.size())
    {
        inactiveOverlay.reset();
        return;
    }
    // Made anew each time and added last, which puts it in front of bars added earlier. A row of
    // 12 steps among 16 bars is covered from just right of bars[11].
    inactiveOverlay = std::make_unique<InactiveStepsOverlay>();
    inactiveOverlay->setColours (findColour (juce::ResizableWindow::backgroundColourId), processor.lookAndFeel.getSkin().lightTheme);
    const int left = bars[rowLength - 1]->getRight() + 1;
    inactiveOverlay->setBounds (left, 0, juce::jmax (0, getWidth() - left), getHeight());
    addAndMakeVisible (*inactiveOverlay);
}

void SeqEditorSlidersComp::resized()
{
    juce::FlexBox box;
    // Equal shares of the full width; barIndexAt relies on this to find a bar from x alone.
    for (auto* bar : bars)
        box.items.add (juce::FlexItem (*bar).withFlex (1.0f));
    box.performLayout (getLocalBounds());
    updateInactiveStepsOverlay();
}

void SeqEditorSlidersComp::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void SeqEditorSlidersComp::lookAndFeelChanged()
{
    // The overlay is given its colours when it is created, so a new skin needs a new overlay.
    updateInactiveStepsOverlay();
}

//==============================================================================
int SeqEditorSlidersComp::barIndexAt (const juce::MouseEvent& e)
{
    if (getWidth() <= 0 || bars.isEmpty())
        return -1;
    // During a drag the event still belongs to the bar that was pressed, so the position is
    // converted to this component to find the bar now under the mouse.
    const auto x = e.getEventRelativeTo (this).position.x;
    // With width 320 and 16 bars, x 50 gives 2.5 and so bar 2. floor matters left of the edge: x
    // -5 gives -1, which callers reject, where a plain cast would give bar 0. An x at or beyond
    // the right edge gives 16 or more, also rejected.
    return (int) std::floor (x / (float) getWidth() * (float) bars.size());
}

void SeqEditorSlidersComp::mouseMove (const juce::MouseEvent& e)
{
    // This handler runs for the component's own events as well as for those of the bars it listens
    // to; the name lets only the bars' events through.
    if (e.eventComponent == nullptr || e.eventComponent->getName() != "SqS")
        return;
    const int g = barIndexAt (e);
    if (! juce::isPositiveAndBelow (g, juce::jmin (bars.size(), patternLength())))
        return;
    info = { "SEQUENCER", SeqLanes::get (lane).infoText, juce::String (juce::roundToInt (bars[g]->getValue())) };
    infoLabel.showInfo (info);
}

void SeqEditorSlidersComp::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.eventComponent == nullptr || e.eventComponent->getName() != "SqS")
        return;

    appState.setProperty (StateIds::guiSeqNoteEditSource, 1, nullptr);
    setInGesture.reset();
    // Mirror mode 1 repeats an edit every 4 steps, mode 2 every 8, and 0 turns mirroring off. It
    // is read once per press, so it stays the same for the whole stroke.
    mirrorDistance = 4 * (int) appState.getProperty (StateIds::guiSeqMirrorEditMode, 0);

    auto* bar = dynamic_cast<SeqEditorSlider*> (e.eventComponent);
    // Ctrl resets a step that holds a note; on an empty step the press goes on to ordinary
    // drawing.
    if (bar != nullptr && e.mods.isCtrlDown()
        && sequencer.getPatternStore().getVelocity (activePad, bar->step, currentPattern()) > 0)
    {
        // Makes mouseDrag ignore the rest of this gesture. The new values are only shown for now
        // and reach the store in mouseUp.
        resetting = true;
        const int value = defaultValue();
        bar->setValue (value, juce::sendNotificationAsync);
        setInGesture.set ((size_t) bar->step);
        // With distance 4 a reset of step 5 also resets steps 1, 9 and 13. In the velocity lane
        // that includes empty steps, which then gain a note.
        if (mirrorDistance > 0)
            for (auto* other : bars)
                if (other != bar && std::abs (other->step - bar->step) % mirrorDistance == 0 && releaseStores (other->step))
                {
                    other->setValue (value, juce::sendNotificationAsync);
                    setInGesture.set ((size_t) other->step);
                }
        return;
    }
    drawing = true;
    drawAt (e);
}

void SeqEditorSlidersComp::mouseDrag (const juce::MouseEvent& e)
{
    if (resetting || ! drawing || ! e.mods.isLeftButtonDown() || e.eventComponent == nullptr || e.eventComponent->getName() != "SqS")
        return;
    drawAt (e);
}

void SeqEditorSlidersComp::drawAt (const juce::MouseEvent& e)
{
    const int g = barIndexAt (e);
    if (! juce::isPositiveAndBelow (g, juce::jmin (bars.size(), patternLength())))
        return;
    lastDrawnStep = g;

    const bool hasNote = sequencer.getPatternStore().getVelocity (activePad, g, currentPattern()) > 0;
    // An empty step can be drawn on only in the velocity lane with Shift held, which creates a
    // note; otherwise the stroke passes over it.
    if (! hasNote && ! (lane == 0 && e.mods.isShiftDown()))
        return;

    const int height = juce::jmax (1, getHeight());
    // Counts upwards from the bottom edge and is limited to the component, so dragging above or
    // below it holds the value at the lane's end.
    const int t = juce::jlimit (0, height, height - juce::roundToInt (e.getEventRelativeTo (this).position.y));
    int v;
    // Integer scaling from t = 0 at the bottom to t = height at the top. With height 200 and t
    // 100, velocity gives 63, probability 49 + 1 = 50, repeats 3 + 1 = 4, and the signed lanes 0.
    switch (lane)
    {
        case 0:  v = t * 127 / height; break;
        case 1:  v = t * 99 / height + 1; break;
        case 2:  v = t * 7 / height + 1; break;
        case 4:  v = t * 200 / height - 100; break;
        case 5:  v = t * 24 / height - 12; break;
        default: v = t * 100 / height - 50; break;
    }

    // The bar has its value before the tree is written, because the tree calls
    // valueTreePropertyChanged straight away.
    bars[g]->setValue (v, juce::dontSendNotification);
    setInGesture.set ((size_t) g);
    tempValues.getChild (g).setProperty (StateIds::value, v, nullptr);
    info = { "SEQUENCER", SeqLanes::get (lane).infoText, juce::String (v) };
    infoLabel.showInfo (info);
    // Mirrored bars are not set directly. Writing their temporary value calls
    // valueTreePropertyChanged, which sets the bar because drawing is true, and mouseUp later
    // reads the value from the bar. From step 5 with distance 4, the loops reach 9 and 13, then 1.
    if (mirrorDistance > 0)
    {
        for (int s = g + mirrorDistance; s < bars.size(); s += mirrorDistance)
            if (releaseStores (s))
            {
                setInGesture.set ((size_t) s);
                tempValues.getChild (s).setProperty (StateIds::value, v, nullptr);
            }
        for (int s = g - mirrorDistance; s >= 0; s -= mirrorDistance)
            if (releaseStores (s))
            {
                setInGesture.set ((size_t) s);
                tempValues.getChild (s).setProperty (StateIds::value, v, nullptr);
            }
    }
}

void SeqEditorSlidersComp::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == nullptr || e.eventComponent->getName() != "SqS")
        return;
    drawing = resetting = false;
    // Takes the marked steps and empties the set in one go, so another release without a new press
    // stores nothing.
    const auto setSteps = std::exchange (setInGesture, {});
    if (bars.isEmpty())
    {
        appState.sendPropertyChangeMessage (StateIds::guiSeqInitTempValues);
        lastDrawnStep = -1;
        return;
    }

    // Only the bars this gesture set are stored; every other bar merely shows the stored value.
    juce::Array<SeqEditorSlider*> setBars;
    // The size check comes first because indexing a bitset out of range is undefined.
    for (auto* bar : bars)
        if (juce::isPositiveAndBelow (bar->step, (int) setSteps.size()) && setSteps[(size_t) bar->step])
            setBars.add (bar);

    auto& store = sequencer.getPatternStore();
    const int pattern = currentPattern();
    bool changed = false;
    if (lane == 0)
    {
        // OwnedArray returns null for an index out of range, so after a Ctrl reset, where
        // lastDrawnStep is still -1, the last edited velocity is left alone. A drawn 0 is not
        // remembered either.
        if (auto* drawn = bars[lastDrawnStep]; drawn != nullptr && (int) drawn->getValue() != 0)
            appState.setProperty (StateIds::SeqLastEditVelocity, (int) drawn->getValue(), nullptr);
        for (auto* bar : setBars)
        {
            const int v = (int) bar->getValue();
            if (v == store.getVelocity (activePad, bar->step, pattern))
                continue;
            // Velocity 0 means no note, so drawing a bar down to the bottom removes the step.
            if (v != 0)
                store.setVelocity (activePad, bar->step, v, pattern);
            else
                store.clearStep (activePad, bar->step);
            changed = true;
        }
        // Only this lane can add or remove notes; the other lanes skip steps without one.
        if (changed)
            appState.sendPropertyChangeMessage (StateIds::guiUpdatePatternButtons);
    }
    else
    {
        for (auto* bar : setBars)
        {
            // Checked again at release, as the note may have gone since the step was marked.
            if (store.getVelocity (activePad, bar->step, pattern) <= 0)
                continue;
            const int v = (int) bar->getValue();
            if (v != SeqLanes::read (store, lane, activePad, bar->step, pattern))
            {
                SeqLanes::write (store, lane, activePad, bar->step, pattern, v);
                changed = true;
            }
        }
    }
    // One commit covers the whole gesture, and a gesture that changed nothing makes none.
    if (changed)
        sequencer.commitPatternEdit (false, activePad);
    appState.sendPropertyChangeMessage (StateIds::guiSeqInitTempValues);

    // A bar the gesture did not set can still show a value the step no longer holds (another
    // writer changed the pattern since the bars were read, and a release that stored nothing
    // commits nothing, so no repaint signal re-reads them): show the store on every bar.
    for (auto* bar : bars)
        bar->setValue (storedValue (*bar), juce::sendNotificationAsync);
    lastDrawnStep = -1;
}

//==============================================================================
void SeqEditorSlidersComp::applyToNotes (const std::function<int (int, int)>& f)
{
    // Steps without a note are skipped, so f is not called for them; an operation that counts its
    // calls, such as the ramp, must allow for the gaps.
    auto& store = sequencer.getPatternStore();
    const int pattern = currentPattern();
    const auto limits = operationLimits (lane);
    bool anyNote = false;
    for (int step = 0; step < juce::jmin (patternLength(), bars.size()); ++step)
    {
        if (store.getVelocity (activePad, step, pattern) <= 0)
            continue;
        anyNote = true;
        const int stored = SeqLanes::read (store, lane, activePad, step, pattern);
        // The operations may overshoot and rely on this limit: velocity 125 raised by 5 gives 130
        // and is stored as 127.
        const int value = juce::jlimit (limits.getStart(), limits.getEnd(), f (step, stored));
        if (value != stored)
            SeqLanes::write (store, lane, activePad, step, pattern, value);
        bars[step]->setValue (value, juce::sendNotificationAsync);
    }
    // The commit depends on the row holding a note, not on a value having changed.
    if (anyNote)
        sequencer.commitPatternEdit (false, activePad);
}

void SeqEditorSlidersComp::stepValues (bool up)
{
    const int d = up ? 1 : -1;
    // Repeats and pitch have short ranges, so they move by 1 where the other lanes move by 5.
    const int amount = (lane == 2 || lane == 5) ? 1 : 5;
    applyToNotes ([&] (int, int value) { return value + amount * d; });
}

void SeqEditorSlidersComp::randomiseValues()
{
    const int amount = juce::jlimit (1, 5, (int) prefTree.getProperty (StateIds::SeqRowEditorRandom, 1));
    // The setting 1 to 5 becomes a factor of 0.2 to 1.0. The random part is centred on the stored
    // value: for velocity at setting 3 the width is 127 * 0.6 = 76.2, so a value moves by at most
    // 38 either way.
    const double k = 0.2 * amount;
    double span;
    switch (lane)
    {
        case 0:  span = 127.0; break;
        case 2:  span = 8.0; break;
        case 5:  span = 24.0; break;
        default: span = 100.0; break;
    }
    juce::Random random;
    applyToNotes ([&] (int, int value)
    {
        const double r = random.nextFloat();
        return value + juce::roundToInt ((r - 0.5) * span * k);
    });
}

void SeqEditorSlidersComp::rampValues()
{
    // At least 2, so that the division by n - 1 below cannot be by zero.
    const int n = juce::jmax (2, patternLength());
    // Repeats climb in eight stages: 16 steps give every = 2 and, with a note on each step, the
    // values 1, 1, 2, 2 up to 8, 8. The counter moves only when a note lies on such a step.
    const int every = juce::jmax (1, n / 8);
    int counter = 0;
    applyToNotes ([&] (int i, int) -> int
    {
        const double x = (double) i / (double) (n - 1);
        switch (lane)
        {
            // In a 16-step pattern step 4 gets 4 / 15 * 127, rounded to 34. Step 0 gives 0, which
            // applyToNotes lifts to 1 so the note survives.
            case 0:  return juce::roundToInt (x * 127.0);
            case 1:  return juce::roundToInt (x * 100.0);
            case 2:  if (i % every == 0) ++counter; return counter;
            case 4:  return juce::roundToInt (x * 200.0) - 100;
            case 5:  return juce::roundToInt (x * 24.0) - 12;
            default: return juce::roundToInt (x * 100.0) - 50;
        }
    });
}

void SeqEditorSlidersComp::invertValues()
{
    applyToNotes ([&] (int, int value) -> int
    {
        // Mirrors each range onto itself, so inverting twice restores the value: velocity 100
        // becomes 28, probability 1 becomes 100, repeats 2 becomes 7. Probability and repeats
        // outside their range go to the opposite end.
        switch (lane)
        {
            case 0:  return 128 - value;
            case 1:  return value <= 0 ? 100 : value > 100 ? 1 : 101 - value;
            case 2:  return value <= 0 ? 8 : value > 8 ? 1 : 9 - value;
            default: return -value;
        }
    });
}

void SeqEditorSlidersComp::resetValues()
{
    const int value = defaultValue();
    applyToNotes ([&] (int, int) { return value; });
}

//==============================================================================
void SeqEditorSlidersComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // Two sources arrive here: signals on the app state, and the step values held in the children
    // of tempValues.
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad)
        {
            activePad = juce::jlimit (0, 63, (int) appState.getProperty (key, 0));
            refreshValues();
        }
        else if (key == StateIds::guiActivePage || key == StateIds::guiRepaintSeqGrid || key == StateIds::guiRepaintSeqGridRow)
            refreshValues();
        else if (key == StateIds::guiSeqEditorSlidersMode)
        {
            lane = juce::jlimit (0, 7, (int) appState.getProperty (key, 0));
            refreshValues();
        }
        else if (key == StateIds::guiSeqRowActiveStepsChanged)
            updateInactiveStepsOverlay();
    }
    else if (tree.getParent() == tempValues && key == StateIds::value)
    {
        // A child without an ID gives index -1, for which OwnedArray returns null.
        auto* bar = bars[(int) tree.getProperty (StateIds::ID, -1)];
        if (bar == nullptr)
            return;
        const int value = (int) tree.getProperty (StateIds::value, SeqLanes::noTempValue);
        // The end marker is tested before anything else, so it is never shown as a value. During a
        // stroke the bar follows the tree in every lane, and drawn values, from -100 to 127, fit
        // the 8-bit cast. Outside a stroke only the velocity lane follows.
        if (value == SeqLanes::noTempValue)
            bar->setValue (storedValue (*bar), juce::sendNotificationAsync);   // the edit is over: show what it stored
        else if (drawing)
            bar->setValue ((double) (std::int8_t) value, juce::dontSendNotification);
        else if (lane == 0)
            bar->setValue (value, juce::sendNotificationAsync);
    }
}
