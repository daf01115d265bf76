/*
 * Ties the filter controls to the current target and keeps the response curve in step with them.
 * Cutoff, resonance, drive and the switch are parameters, while the mode is a property of the
 * target's state tree, so it has its own path through modeChosen and targetPropertyChanged. Knob
 * movements only raise a flag and start the timer, whereas mode, switch, target and kit-loading
 * changes refresh the curve directly. Dragging on the curve writes the parameters through pointers
 * that attachToActiveTarget must have fetched for the current target.
 */
#include "gui/mixer/FilterComp.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"
#include "gui/kit/ControlInfo.h"

FilterComp::FilterComp (RimbaltoAudioProcessor& p, InfoLabel& info, int type)
    : SectionBase (p, info, ParamKeys::FilterIsOn, type),
      sectionHeader (p, &info, "FILTER", ParamKeys::FilterIsOn, type),
      filterMode (p.getAppState(), &info),
      responseCurve (p),
      cutoff (p, &info, "Cutoff", ParamKeys::FilterCut, type, type == 1),
      resonance (p, &info, "Res", ParamKeys::FilterRes, type, type == 1),
      drive (p, &info, "Drive", ParamKeys::FilterDrive, type, type == 1)
{
    setName ("Filter");
    setInterceptsMouseClicks (true, true);
    // Only the pad panel gets a background, so the pointer stays null elsewhere and resized has to
    // test it.
    if (isPadPanel())
    {
        background = std::make_unique<SectionBackground> (p);
        addAndMakeVisible (*background);
    }
    setUpHeader (sectionHeader, "Filter");

    filterMode.setLookAndFeel (&processor.lookAndFeel);
    setControlInfo (filterMode, infoObjectText, "Filter - Type");
    const juce::StringArray names { "LP 12", "LP 24", "BP 12", "BP 24", "HP 12", "HP 24" };
    // The ids run on from 1 to 12 across both submenus, because a combo box reserves 0 for
    // "nothing selected". The stored mode is the index, one less than the id: Ladder "BP 12" has
    // id 9 and mode 8.
    int id = 1;
    for (auto* kind : { "Analog", "Ladder" })
    {
        juce::PopupMenu sub;
        for (auto& name : names)
            sub.addItem (id++, name);
        filterMode.getRootMenu()->addSubMenu (kind, sub);
    }
    filterMode.getProperties().set ("comboBoxPopupMenuWidth", 0.5);
    filterMode.onChange = [this] { modeChosen(); };
    addAndMakeVisible (filterMode);
    addAndMakeVisible (responseCurve);

    setUpKnob (cutoff, ParamKeys::FilterCut, "Filter - Cutoff");
    setUpKnob (resonance, ParamKeys::FilterRes, "Filter - Resonance");
    setUpKnob (drive, ParamKeys::FilterDrive, "Filter - Drive");
    finishConstruction();
    updateResponseCurve();
}

FilterComp::~FilterComp()
{
    // The timer and the tree listeners reach the controls and the curve, so they are detached
    // here, while those members still exist.
    stopTimer();
    targetTree.removeListener (this);
    appState.removeListener (this);
    filterMode.setLookAndFeel (nullptr);
}

void FilterComp::attachToActiveTarget()
{
    if (! resolveTarget())
        return;
    // Selecting without a notification keeps modeChosen from running, which would write the mode
    // back as if the user had picked it and could copy it to the selected pads.
    filterMode.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::FilterMode, 0), juce::dontSendNotification);
    sectionHeader.attachToParameter (getParameterId (ParamKeys::FilterIsOn));
    cutoff.attachToParameter (getParameterId (ParamKeys::FilterCut), 1000.0f);
    resonance.attachToParameter (getParameterId (ParamKeys::FilterRes), 0.0f);
    drive.attachToParameter (getParameterId (ParamKeys::FilterDrive), 0.0f);
    // These pointers serve the curve drag. They are looked up again at each successful attach so
    // that a drag edits the present target, and they are null when the id is unknown.
    cutoffParameter = mainParameters.getParameter (getParameterId (ParamKeys::FilterCut));
    resonanceParameter = mainParameters.getParameter (getParameterId (ParamKeys::FilterRes));
    curveNeedsUpdate = true;
    updateResponseCurve();
}

void FilterComp::updateEnabledState()
{
    const bool on = sectionHeader.getOnButton().getToggleState();
    // The switch is left out of the list so the filter can be turned on again. Disabling the curve
    // also stops its resize cursor and its drag, as mouseMove and mouseDown both test it.
    for (auto* c : std::initializer_list<juce::Component*> { &filterMode, &cutoff, &resonance, &drive, &responseCurve })
        c->setEnabled (on);
}

void FilterComp::targetPropertyChanged (const juce::Identifier& property)
{
    if (property == StateIds::FilterMode)
    {
        filterMode.setSelectedItemIndex ((int) targetTree.getProperty (StateIds::FilterMode, 0), juce::dontSendNotification);
        updateResponseCurve();
    }
}

void FilterComp::modeChosen()
{
    const int index = filterMode.getSelectedItemIndex();
    // An index of -1 means nothing is selected and must not be stored as a mode. A real choice
    // goes to the target first and then, on the pad panel with a non-empty selection and outside
    // rebinding, to the selected pads.
    if (index >= 0)
    {
        targetTree.setProperty (StateIds::FilterMode, index, nullptr);
        if (isPadPanel() && ! pads.PadSelection.isZero() && ! isRebinding)
            pads.setPropertyOnSelectedPads ((int) appState.getProperty (StateIds::guiActivePad, 0), StateIds::FilterMode, index);
        updateEnabledState();
    }
    updateResponseCurve();
}

void FilterComp::knobValueChanged (juce::Slider& knob, const char* key)
{
    SectionBase::knobValueChanged (knob, key);
    if (&knob == &cutoff.getKnob() || &knob == &resonance.getKnob())
    {
        curveNeedsUpdate = true;
        // A running timer is not restarted, so steady movement cannot keep postponing the redraw:
        // changes at 0, 20 and 40 ms share the tick at about 50 ms.
        if (! isTimerRunning())
            startTimer (50);
    }
}

void FilterComp::timerCallback()
{
    // Stopping first makes this a one-shot that the next cutoff or resonance change starts again.
    // If a mode or switch change has refreshed the curve meanwhile, the flag is already clear and
    // the tick does nothing.
    stopTimer();
    if (curveNeedsUpdate)
        updateResponseCurve();
}

void FilterComp::updateResponseCurve()
{
    curveNeedsUpdate = false;
    if (sectionHeader.getOnButton().getToggleState())
        responseCurve.setSettings ((float) cutoff.getKnob().getValue(), (float) resonance.getKnob().getValue(),
                                   filterMode.getSelectedItemIndex());
    else
        responseCurve.setSettings (-1.0f, -1.0f, -1);
}

void FilterComp::buttonClicked (juce::Button* button)
{
    SectionBase::buttonClicked (button);
    if (button == &sectionHeader.getOnButton())
        updateResponseCurve();
}

void FilterComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    SectionBase::valueTreePropertyChanged (tree, property);
    // Reacts when the loading flag drops to false, so the curve is recomputed from the control
    // values present once loading has ended.
    if (tree == appState && property == StateIds::stateKitLoading && ! (bool) appState.getProperty (StateIds::stateKitLoading, false))
        updateResponseCurve();
}

void FilterComp::applyPadColorToControls (bool force)
{
    juce::Colour colour;
    // The curve is not one of the base class's own controls, so it takes the chosen colour here,
    // and only when chooseControlColour reports one.
    if (chooseControlColour (force, colour))
        responseCurve.setCurveColour (colour);
    SectionBase::applyPadColorToControls (force);
}

void FilterComp::lookAndFeelChanged()
{
    if (isPadPanel())
        for (auto* knob : { &cutoff, &resonance, &drive })
            knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    applyPadColorToControls (true);
    responseCurve.repaint();
}

void FilterComp::mouseMove (const juce::MouseEvent& e)
{
    // The curve lets mouse events through, so positions arrive in this panel's coordinates and are
    // compared with the curve's bounds within the panel.
    const bool over = responseCurve.isEnabled() && responseCurve.getBounds().contains (e.getPosition());
    setMouseCursor (over ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void FilterComp::mouseDown (const juce::MouseEvent& e)
{
    if (! responseCurve.getBounds().contains (e.getPosition()))
        return;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    isDragging = responseCurve.isEnabled();
    lastDragPosition = e.getPosition() - responseCurve.getPosition();
    // The drag begins at the parameters' normalised values and then adds up its own copies, so
    // small movements are not lost if a parameter rounds what it is given.
    if (cutoffParameter != nullptr)
        dragCutoff = cutoffParameter->getValue();
    if (resonanceParameter != nullptr)
        dragResonance = resonanceParameter->getValue();
}

// The drag is the user's own edit: each movement is a gesture of its own and reaches the
// selected pads like a knob drag does.
void FilterComp::moveParameter (juce::RangedAudioParameter* parameter, const char* key, float normalised)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    copyParameterToSelection (key);
}

void FilterComp::mouseDrag (const juce::MouseEvent& e)
{
    // The size checks also protect the divisions below from a zero width or height.
    if (! isDragging || responseCurve.getWidth() <= 0 || responseCurve.getHeight() <= 0)
        return;
    const auto position = e.getPosition() - responseCurve.getPosition();
    const auto delta = position - lastDragPosition;
    lastDragPosition = position;
    // A full curve width spans the whole normalised range: on a curve 200 pixels wide, moving 20
    // to the right takes 0.45 to 0.55. Movement beyond a limit is dropped, so turning back takes
    // effect at once.
    dragCutoff = juce::jlimit (0.0f, 1.0f, dragCutoff + (float) delta.x / (float) responseCurve.getWidth());
    moveParameter (cutoffParameter, ParamKeys::FilterCut, dragCutoff);
    // The sign is reversed because y grows downwards: moving up 10 pixels on a curve 100 high
    // gives a delta of -10 and raises the resonance by 0.1.
    dragResonance = juce::jlimit (0.0f, 1.0f, dragResonance - (float) delta.y / (float) responseCurve.getHeight());
    moveParameter (resonanceParameter, ParamKeys::FilterRes, dragResonance);
}

void FilterComp::mouseUp (const juce::MouseEvent& e)
{
    isDragging = false;
    SectionBase::mouseUp (e);
}

void FilterComp::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());

    const float d = getKnobsBlockDiv();
    const auto area = getLocalBounds().reduced (juce::roundToInt (2.0f * d), juce::roundToInt (d));
    const bool pad = isPadPanel();
    juce::Component knobRow;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items = { juce::FlexItem().withFlex (pad ? 3.6f : 4.5f), juce::FlexItem (filterMode).withFlex (pad ? 2.0f : 2.2f),
                     juce::FlexItem().withFlex (1.0f), juce::FlexItem (responseCurve).withFlex (pad ? 7.3f : 7.2f),
                     juce::FlexItem().withFlex (pad ? 1.3f : 1.2f), juce::FlexItem (knobRow).withFlex (pad ? 5.7f : 5.6f) };
    column.performLayout (area);

    juce::FlexBox row;
    row.items = { juce::FlexItem().withFlex (0.13f), juce::FlexItem (cutoff).withFlex (1.0f), juce::FlexItem().withFlex (0.07f),
                  juce::FlexItem (resonance).withFlex (1.0f), juce::FlexItem().withFlex (0.07f),
                  juce::FlexItem (drive).withFlex (1.0f), juce::FlexItem().withFlex (0.13f) };
    row.performLayout (knobRow.getBounds());
}
