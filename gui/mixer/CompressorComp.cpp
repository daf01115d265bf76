/*
 * Binds a set of knobs and one gain-reduction meter to whichever pad or bus the application state
 * names as active. attachToActiveTarget does the re-binding: once the base class has resolved the
 * target, it moves the meter's source and then the switch and knobs over to that target.
 * updateEnabledState greys the controls from the switch's state. The meter's repainting runs apart
 * from this, on timer ticks that the showing watcher starts and stops.
 */
#include "gui/mixer/CompressorComp.h"
#include "gui/kit/FrameInterval.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"

CompressorComp::CompressorComp (RimbaltoAudioProcessor& p, InfoLabel& info, int type)
    : SectionBase (p, info, ParamKeys::CompIsOn, type),
      sectionHeader (p, &info, "COMPRESSOR", ParamKeys::CompIsOn, type),
      threshold (p, &info, "Threshold", ParamKeys::CompThreshold, type, type == 1),
      ratio (p, &info, "Ratio", ParamKeys::CompRatio, type, type == 1),
      attack (p, &info, "Attack", ParamKeys::CompAttack, type, type == 1),
      release (p, &info, "Release", ParamKeys::CompRelease, type, type == 1),
      makeup (p, &info, "Makeup", ParamKeys::CompMakeup, type, type == 1),
      showingWatcher (*this, [this] (bool showing) { if (showing) startTimer (guiFrameIntervalMs); else stopTimer(); })
{
    setName ("Compressor");
    gainReduction.setStyle (tavi::LevelMeter::GainReduction);
    // The background is added before the other children so that it lies behind them. The bus panel
    // has none, which is why resized tests the pointer.
    if (isPadPanel())
    {
        background = std::make_unique<SectionBackground> (p);
        addAndMakeVisible (*background);
    }
    setUpHeader (sectionHeader, "Compressor");
    ratio.getKnob().snapMode = SliderBase::ratioSteps;
    for (auto [knob, key, label] : { std::tuple<KnobMainComp*, const char*, const char*> { &threshold, ParamKeys::CompThreshold, "Threshold" },
                                     { &ratio, ParamKeys::CompRatio, "Ratio" }, { &attack, ParamKeys::CompAttack, "Attack" },
                                     { &release, ParamKeys::CompRelease, "Release" }, { &makeup, ParamKeys::CompMakeup, "Makeup" } })
        setUpKnob (*knob, key, juce::String ("Compressor - ") + label);
    setMeterColours();
    addAndMakeVisible (gainReduction);
    finishConstruction();
}

CompressorComp::~CompressorComp()
{
    // The timer is a base class and outlives the members, so it is stopped here while the meter
    // that its callback uses still exists.
    stopTimer();
    // A ValueTree keeps plain listener pointers, so both registrations must go before this object
    // does.
    targetTree.removeListener (this);
    appState.removeListener (this);
}

void CompressorComp::attachToActiveTarget()
{
    // An unresolved target returns before the meter source or any binding is touched here.
    if (! resolveTarget())
        return;
    const int index = (int) appState.getProperty (activeTargetKey, 0);
    if (isPadPanel())
        gainReduction.setSource (&pads.getPad (index)->getGainReductionMeter());
    else
        gainReduction.setSource (&mixer.getBus (index).getGainReductionMeter());
    sectionHeader.attachToParameter (getParameterId (ParamKeys::CompIsOn));
    // The second argument is the knob's reset value, so ratio goes back to 1.0 and makeup to 0.0.
    threshold.attachToParameter (getParameterId (ParamKeys::CompThreshold), 0.0f);
    ratio.attachToParameter (getParameterId (ParamKeys::CompRatio), 1.0f);
    attack.attachToParameter (getParameterId (ParamKeys::CompAttack), 0.01f);
    release.attachToParameter (getParameterId (ParamKeys::CompRelease), 0.02f);
    makeup.attachToParameter (getParameterId (ParamKeys::CompMakeup), 0.0f);
}

void CompressorComp::updateEnabledState()
{
    const bool on = sectionHeader.getOnButton().getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &threshold, &ratio, &attack, &release, &makeup, &gainReduction })
        c->setEnabled (on);
}

void CompressorComp::setMeterColours()
{
    // The meter holds copies of the skin's colours, so lookAndFeelChanged has to call this again
    // after a skin change.
    const auto& skin = skins.getCurrentSkin();
    gainReduction.setColour (tavi::LevelMeter::backgroundColourId, skin.lcdBackground);
    gainReduction.setColour (tavi::LevelMeter::clipColourId, skin.muteColor);
    gainReduction.setColour (tavi::LevelMeter::reductionColourId, skin.muteColor);
}

void CompressorComp::lookAndFeelChanged()
{
    if (isPadPanel())
        for (auto* knob : { &threshold, &ratio, &attack, &release, &makeup })
            knob->getKnob().setSkinImages (skins.getCurrentSkin().knobMainImage);
    setMeterColours();
    applyPadColorToControls (true);
}

void CompressorComp::timerCallback()
{
    gainReduction.pollRepaint();
}

void CompressorComp::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    sectionHeader.setBounds (0, 0, getWidth(), getHeaderHeight());

    const float d = getKnobsBlockDiv();
    // The side margins are twice the top and bottom ones: with d = 4 the area loses 8 px left and
    // right and 4 px above and below.
    const auto area = getLocalBounds().reduced (juce::roundToInt (2.0f * d), juce::roundToInt (d));
    const bool pad = isPadPanel(), narrow = isNarrowLayout();
    // These components are never shown; they only receive rectangles from the flex layouts. The
    // row must be laid out before the columns, which take their areas from column1 and column2.
    juce::Component column1, column2, meterSlot;
    const float s = narrow ? 0.5f : 0.13f;
    juce::FlexBox row;
    row.items = { juce::FlexItem().withFlex (s), juce::FlexItem (column1).withFlex (1.0f), juce::FlexItem().withFlex (0.14f),
                  juce::FlexItem (column2).withFlex (1.0f), juce::FlexItem().withFlex (s) };
    row.performLayout (area);

    juce::FlexBox first, second;
    first.flexDirection = second.flexDirection = juce::FlexBox::Direction::column;
    if (pad)
    {
        // Both columns add up to 21.0 shares, or 21.7 in the bus layout below, so their rows line
        // up: ratio and release both start at 9.0 here and at 10.0 there. A change to one list
        // needs the same change in the other.
        first.items = { juce::FlexItem().withFlex (2.7f), juce::FlexItem (threshold).withFlex (6.0f), juce::FlexItem().withFlex (0.3f),
                        juce::FlexItem (ratio).withFlex (6.0f), juce::FlexItem().withFlex (0.3f), juce::FlexItem (attack).withFlex (5.7f) };
        second.items = { juce::FlexItem().withFlex (3.0f), juce::FlexItem (meterSlot).withFlex (4.8f), juce::FlexItem().withFlex (1.2f),
                         juce::FlexItem (release).withFlex (6.0f), juce::FlexItem().withFlex (0.3f), juce::FlexItem (makeup).withFlex (5.7f) };
    }
    else
    {
        first.items = { juce::FlexItem().withFlex (3.9f), juce::FlexItem (threshold).withFlex (5.3f), juce::FlexItem().withFlex (0.8f),
                        juce::FlexItem (ratio).withFlex (5.3f), juce::FlexItem().withFlex (0.8f), juce::FlexItem (attack).withFlex (5.3f),
                        juce::FlexItem().withFlex (0.3f) };
        second.items = { juce::FlexItem().withFlex (4.1f), juce::FlexItem (meterSlot).withFlex (4.6f), juce::FlexItem().withFlex (1.3f),
                         juce::FlexItem (release).withFlex (5.3f), juce::FlexItem().withFlex (0.8f), juce::FlexItem (makeup).withFlex (5.3f),
                         juce::FlexItem().withFlex (0.3f) };
    }
    first.performLayout (column1.getBounds());
    second.performLayout (column2.getBounds());

    const auto slot = meterSlot.getBounds().toFloat();
    // The inset follows the panel's width, not the slot's. A 200 px panel in the wide layout
    // insets by 28 px on both sides, so an 80 px slot leaves a 24 px meter; the lower limit of 0
    // covers a slot narrower than two insets.
    const float inset = (narrow ? 0.11f : 0.14f) * (float) getWidth();
    gainReduction.setBounds (juce::Rectangle<float> (slot.getX() + inset, slot.getY(), juce::jmax (0.0f, slot.getWidth() - 2.0f * inset),
                                                     slot.getHeight()).toNearestInt());
}
