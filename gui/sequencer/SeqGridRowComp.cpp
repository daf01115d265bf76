#include "gui/sequencer/SeqGridRowComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"
#include "midi/SequencerProcessor.h"

SeqGridRowComp::SeqGridRowComp (RimbaltoAudioProcessor& p, InfoLabel& infoLine, juce::ValueTree& temp,
                                bool sequencerPage, int rowIndex)
    : processor (p), infoLabel (infoLine), sequencer (*p.midiManager.getSequencer()),
      appState (p.getAppState()), prefTree (p.getPrefTree()), tempValues (temp),
      stepsSlider (p, &infoLine), onSequencerPage (sequencerPage), row (rowIndex)
{
    setLookAndFeel (&processor.lookAndFeel);
    if (juce::isPositiveAndBelow (row, PatternStore::numRows))
        if (auto* pad = processor.padsManager.getPad (row))
            padTree = pad->getPadTree();
    rowLength = sequencer.getPatternStore().getRowLength (currentPattern(), juce::jlimit (0, 63, row));
    shaded = (row / 4) % 2 == 1;
    stepsSlider.onValueChange = [this] { setRowLengthFromSlider (stepsSlider.getValue()); };
    addAndMakeVisible (stepsSlider);
    rebuildStepCells();

    if (onSequencerPage)
    {
        hoverOverlay.setInterceptsMouseClicks (false, false);
        hoverOverlay.setAlwaysOnTop (true);
        addChildComponent (hoverOverlay);
    }

    appState.addListener (this);
    padTree.addListener (this);
    tempValues.addListener (this);
    lastEditVelocity = (int) appState.getProperty (StateIds::SeqLastEditVelocity, 0);
    if (lastEditVelocity <= 0)
        lastEditVelocity = 127;
    updateActivePad();
    lookAndFeelChanged();
}

SeqGridRowComp::~SeqGridRowComp()
{
    appState.removeListener (this);
    padTree.removeListener (this);
    tempValues.removeListener (this);
    setLookAndFeel (nullptr);
}

int SeqGridRowComp::currentPattern() const { return sequencer.getCurrentPattern(); }
int SeqGridRowComp::patternLength() const  { return sequencer.getPatternStore().getPatternLength (currentPattern()); }

int SeqGridRowComp::stepsSliderWidth() const
{
    return juce::jmin (getWidth(), juce::roundToInt (0.03f * (float) getWidth()));
}

//==============================================================================
void SeqGridRowComp::rebuildStepCells()
{
    if (juce::isPositiveAndBelow (row, PatternStore::numRows))
        rowLength = sequencer.getPatternStore().getRowLength (currentPattern(), row);
    cells.clear();
    const int length = patternLength();
    for (int step = 0; step < length; ++step)
    {
        auto* cell = cells.add (new SeqNoteComp (processor, row, step));
        cell->shaded = shaded;
        cell->playing = step == lastPlayingStep;
        // The cells' gestures arrive here (one listener per cell, so no event comes twice).
        cell->addMouseListener (this, false);
        addAndMakeVisible (cell);
    }
    hoverOverlay.toFront (false);
    resized();
    updateStepsSlider();
    applyPadColour();
}

void SeqGridRowComp::updateStepsSlider()
{
    // Row actions, pattern shifts and loads rewrite a row's length behind the view's back.
    if (juce::isPositiveAndBelow (row, PatternStore::numRows))
        rowLength = sequencer.getPatternStore().getRowLength (currentPattern(), row);
    const int length = patternLength();
    stepsSlider.setRange (1.0, (double) length, 1.0);
    const int shown = (rowLength > 0 && rowLength <= length) ? juce::jmax (1, rowLength) : length;
    stepsSlider.setValue ((double) shown, juce::dontSendNotification);
    stepsSlider.setDoubleClickReturnValue (true, (double) length, juce::ModifierKeys::ctrlModifier);
    updateOverlays();
}

void SeqGridRowComp::setPadIndex (int pad)
{
    padTree.removeListener (this);
    row = pad;
    padTree = {};
    if (juce::isPositiveAndBelow (pad, PatternStore::numRows))
        if (auto* controller = processor.padsManager.getPad (pad))
            padTree = controller->getPadTree();
    padTree.addListener (this);
    rowLength = juce::isPositiveAndBelow (pad, PatternStore::numRows) ? sequencer.getPatternStore().getRowLength (currentPattern(), pad) : 0;
    for (auto* cell : cells)
        cell->row = pad;
    updateStepsSlider();
    applyPadColour();
}

void SeqGridRowComp::setPlayingStep (int step)
{
    if (step == lastPlayingStep)
        return;
    if (auto* old = cells[lastPlayingStep])
    {
        old->playing = false;
        old->repaint();
    }
    lastPlayingStep = step;
    if (auto* now = cells[step])
    {
        now->playing = true;
        now->repaint();
    }
}

void SeqGridRowComp::applyPadColour()
{
    padColour = SeqLanes::readPadColour (padTree);
    for (auto* cell : cells)
    {
        cell->padColour = padColour;
        cell->repaint();
    }
    if (activeFrame != nullptr)
    {
        activeFrame->colour = padColour;
        activeFrame->repaint();
    }
}

void SeqGridRowComp::setRowLengthFromSlider (double value)
{
    if (! juce::isPositiveAndBelow (row, PatternStore::numRows))
        return;
    const int n = juce::roundToInt (value);
    const int length = patternLength();
    rowLength = n >= length ? 0 : juce::jmax (1, n);
    sequencer.getPatternStore().setRowLength (currentPattern(), row, rowLength);
    sequencer.commitPatternEdit (false, row);
    appState.setPropertyExcludingListener (this, StateIds::guiSeqRowActiveStepsChanged, row, nullptr);
    updateOverlays();
}

void SeqGridRowComp::updateOverlays()
{
    const int length = patternLength();
    if (rowLength <= 0 || rowLength >= length || cells.isEmpty())
    {
        inactiveOverlay.reset();
    }
    else
    {
        inactiveOverlay = std::make_unique<InactiveStepsOverlay>();
        inactiveOverlay->setColours (findColour (juce::ResizableWindow::backgroundColourId),
                                     processor.lookAndFeel.getSkin().lightTheme);
        const int left = cells[rowLength - 1]->getRight() + 1;
        inactiveOverlay->setBounds (left, 0, juce::jmax (0, stepsSlider.getX() - left), getHeight());
        addAndMakeVisible (*inactiveOverlay);
    }

    activeFrame.reset();
    if (onSequencerPage && isActiveRow)
    {
        activeFrame = std::make_unique<RectOverlay>();
        activeFrame->colour = padColour;
        activeFrame->mode = 1;
        activeFrame->setBounds (getLocalBounds());
        addAndMakeVisible (*activeFrame);
    }
    hoverOverlay.toFront (false);
}

void SeqGridRowComp::updateActivePad()
{
    if (! onSequencerPage)
        return;
    const bool active = (int) appState.getProperty (StateIds::guiActivePad, 0) == row;
    if (active != isActiveRow)
    {
        isActiveRow = active;
        updateOverlays();
    }
}

//==============================================================================
void SeqGridRowComp::resized()
{
    if (onSequencerPage)
        hoverOverlay.setBounds (getLocalBounds().reduced (1));

    const int sw = stepsSliderWidth();
    int sliderHeight;
    if (! onSequencerPage)
        sliderHeight = juce::roundToInt (0.6f * (float) getHeight());
    else if ((int) appState.getProperty (StateIds::guiActivePadsLayout, 0) >= 4)
        sliderHeight = getHeight();
    else
        sliderHeight = juce::roundToInt (0.5f * (float) getHeight());
    stepsSlider.setBounds (getWidth() - sw, (getHeight() - sliderHeight) / 2, sw, sliderHeight);

    noteArea = { 0, 0, getWidth() - sw, getHeight() };
    juce::FlexBox box;
    for (auto* cell : cells)
        box.items.add (juce::FlexItem (*cell).withFlex (1.0f));
    box.performLayout (noteArea);
    updateOverlays();
}

void SeqGridRowComp::paint (juce::Graphics& g)
{
    const auto& skin = processor.lookAndFeel.getSkin();
    {
        // The tint shows only in the lines between the cells: a cell covers all but its outer
        // pixel with its opaque background, so the blend is left out under the cells' insides
        // (the largest part of a full repaint of the page otherwise).
        juce::Graphics::ScopedSaveState keep (g);
        if (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).isOpaque())
            for (auto* cell : cells)
                if (cell->isVisible())
                    g.excludeClipRegion (cell->getBounds().reduced (1));
        g.fillAll (skin.mainText.withAlpha (skin.lightTheme ? 0.2f : 0.05f));
    }
    g.setColour (skin.mainBackground);
    const int sw = stepsSliderWidth();
    g.fillRect (getWidth() - sw, 0, sw, getHeight());
}

void SeqGridRowComp::lookAndFeelChanged()
{
    const auto& skin = processor.lookAndFeel.getSkin();
    stepsSlider.setColour (juce::Slider::textBoxTextColourId, skin.mainColor);
    hoverOverlay.colour = skin.lightTheme ? juce::Colours::black : juce::Colours::white;
    hoverOverlay.repaint();
    updateOverlays();
}

//==============================================================================
void SeqGridRowComp::setTempValue (int step, int value)
{
    auto child = tempValues.getChild (step);
    if (child.isValid())
        child.setProperty (StateIds::value, value, nullptr);
}

int SeqGridRowComp::tempValueOf (int step) const
{
    return (int) tempValues.getChild (step).getProperty (StateIds::value, SeqLanes::noTempValue);
}

void SeqGridRowComp::mirrorTempValue (int step, int value)
{
    if (mirrorDistance <= 0)
        return;
    for (int s = step + mirrorDistance; s < PatternStore::maxSteps; s += mirrorDistance)
        setTempValue (s, value);
    for (int s = step - mirrorDistance; s >= 0; s -= mirrorDistance)
        setTempValue (s, value);
}

void SeqGridRowComp::showValue (int value)
{
    info = { "SEQUENCER", "Velocity (Note)", juce::String (value) };
    infoLabel.showInfo (info);
}

void SeqGridRowComp::mouseEnter (const juce::MouseEvent&)
{
    appState.setProperty (StateIds::guiSeqRowUnderMousePointer, row, nullptr);
}

void SeqGridRowComp::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        appState.setProperty (StateIds::guiSeqRowUnderMousePointer, -1, nullptr);
}

void SeqGridRowComp::mouseDown (const juce::MouseEvent& e)
{
    auto* cell = dynamic_cast<SeqNoteComp*> (e.eventComponent);
    if (cell == nullptr || cell->getName() != "SqN" || ! juce::isPositiveAndBelow (row, PatternStore::numRows))
        return;

    pressedStep = cell->step;
    appState.setProperty (StateIds::guiActivePad, row, nullptr);
    appState.setProperty (StateIds::guiSeqNoteEditSource, 0, nullptr);
    mirrorDistance = 4 * (int) appState.getProperty (StateIds::guiSeqMirrorEditMode, 0);
    valueUnderEdit = SeqLanes::noTempValue;
    dragDirection = 0;
    action = none;
    const int velocity = sequencer.getPatternStore().getVelocity (row, pressedStep, currentPattern());

    if (e.mods.isLeftButtonDown())
    {
        action = add;
        valueUnderEdit = velocity > 0 ? velocity : lastEditVelocity;
    }
    else if (e.mods.isRightButtonDown())
    {
        action = erase;
        valueUnderEdit = 0;
    }
    valueAtPress = valueUnderEdit;

    setTempValue (pressedStep, valueUnderEdit);
    mirrorTempValue (pressedStep, valueUnderEdit);
    if (valueUnderEdit == SeqLanes::noTempValue)
        return;
    showValue (valueUnderEdit);
}

void SeqGridRowComp::mouseDrag (const juce::MouseEvent& e)
{
    if (dynamic_cast<SeqNoteComp*> (e.eventComponent) == nullptr || valueUnderEdit == SeqLanes::noTempValue)
        return;

    const auto offset = e.getOffsetFromDragStart();
    if (dragDirection == 0)
    {
        if (std::abs (offset.x) < 8 && std::abs (offset.y) < 8)
            return;
        dragDirection = std::abs (offset.x) > std::abs (offset.y) ? 2 : 1;
    }

    if (dragDirection == 1)
    {
        const int delta = (int) (-(double) offset.y * 0.15);
        if (delta == 0)
            return;
        action = change;
        valueUnderEdit = juce::jlimit (0, 127, valueAtPress + delta);
        setTempValue (pressedStep, valueUnderEdit);
        mirrorTempValue (pressedStep, valueUnderEdit);
        showValue (valueUnderEdit);
        return;
    }

    if (action != add && action != erase)
        return;
    const auto local = e.getEventRelativeTo (this).getPosition();
    int target = -1;
    if (! e.eventComponent->getLocalBounds().contains (e.getPosition()) && noteArea.getWidth() > 0)
    {
        target = (int) std::floor ((double) local.x / (double) noteArea.getWidth() * (double) cells.size());
        if (! juce::isPositiveAndBelow (target, patternLength()))
            target = -1;
    }
    const int paint = action == erase ? 0 : lastEditVelocity;
    const int step = target >= 0 ? target : pressedStep;
    setTempValue (step, paint);
    mirrorTempValue (step, paint);
    showValue (paint);
}

void SeqGridRowComp::mouseUp (const juce::MouseEvent& e)
{
    if (dynamic_cast<SeqNoteComp*> (e.eventComponent) == nullptr)
        return;
    if (valueUnderEdit == SeqLanes::noTempValue || ! juce::isPositiveAndBelow (row, PatternStore::numRows))
    {
        appState.sendPropertyChangeMessage (StateIds::guiSeqInitTempValues);
        return;
    }

    auto& store = sequencer.getPatternStore();
    const int pattern = currentPattern();
    const int length = juce::jmin (patternLength(), cells.size());
    bool notesChanged = false;

    if (action == add)
    {
        store.setVelocity (row, pressedStep, store.getVelocity (row, pressedStep, pattern) > 0
                                                 ? store.getVelocity (row, pressedStep, pattern) : lastEditVelocity, pattern);
        for (int step = 0; step < length; ++step)
            if (const int t = tempValueOf (step); t != SeqLanes::noTempValue)
                store.setVelocity (row, step, t, pattern);
        notesChanged = true;
    }
    else if (action == erase)
    {
        store.clearStep (row, pressedStep);
        for (int step = 0; step < length; ++step)
            if (tempValueOf (step) != SeqLanes::noTempValue)
                store.clearStep (row, step);
        notesChanged = true;
    }
    else if (action == change)
    {
        const int t = tempValueOf (pressedStep);
        if (t != store.getVelocity (row, pressedStep, pattern))
        {
            if (t <= 0)
            {
                store.clearStep (row, pressedStep);
                notesChanged = true;
            }
            else
            {
                store.setVelocity (row, pressedStep, t, pattern);
                appState.setProperty (StateIds::SeqLastEditVelocity, t, nullptr);
            }
            if (mirrorDistance > 0)
                for (int step = 0; step < length; ++step)
                    if (const int v = tempValueOf (step); v != SeqLanes::noTempValue && step != pressedStep)
                        store.setVelocity (row, step, v, pattern);
        }
    }

    sequencer.commitPatternEdit (false, row);
    appState.sendPropertyChangeMessage (StateIds::guiSeqInitTempValues);
    if (notesChanged)
        appState.sendPropertyChangeMessage (StateIds::guiUpdatePatternButtons);
}

void SeqGridRowComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;   // a cell's wheel also comes up the component chain: take it once, from there
    if (stepsSlider.getBounds().contains (e.getPosition()))
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

//==============================================================================
void SeqGridRowComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState)
    {
        if (key == StateIds::guiActivePad)
            updateActivePad();
        else if (key == StateIds::guiSeqRowUnderMousePointer && onSequencerPage)
            hoverOverlay.setVisible ((int) appState.getProperty (key, -1) == row);
        else if (key == StateIds::SeqLastEditVelocity)
            lastEditVelocity = juce::jlimit (1, 127, (int) appState.getProperty (key, 127));
        else if (key == StateIds::guiSeqInitTempValues)
        {
            for (auto* cell : cells)
                if (cell->tempValue != SeqLanes::noTempValue)
                {
                    cell->tempValue = SeqLanes::noTempValue;
                    cell->repaint();
                }
        }
        else if (key == StateIds::guiSeqRowActiveStepsChanged && (int) appState.getProperty (key, -1) == row)
        {
            rowLength = sequencer.getPatternStore().getRowLength (currentPattern(), row);
            appState.setPropertyExcludingListener (this, key, -1, nullptr);
            updateStepsSlider();
        }
        else if (key == StateIds::guiActivePadsLayout)
            resized();
    }
    else if (tree == padTree)
    {
        if (key == StateIds::PadColor)
            applyPadColour();
    }
    else if (tree.getParent() == tempValues && key == StateIds::value)
    {
        if (! isShowing() || (int) appState.getProperty (StateIds::guiActivePad, 0) != row)
            return;
        if (auto* cell = cells[(int) tree.getProperty (StateIds::ID, -1)])
        {
            cell->tempValue = (int) tree.getProperty (StateIds::value, SeqLanes::noTempValue);
            cell->repaint();
        }
    }
}
