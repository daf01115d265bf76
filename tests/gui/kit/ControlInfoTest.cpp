// What a control tells the user: the learnable rule over every control type, the info line's
// three texts with the value-shortening rule, and its fall-back to the kit name.
#include <gtest/gtest.h>

#include "gui/kit/ControlType.h"
#include "gui/kit/ControlInfo.h"
#include "gui/kit/InfoLabel.h"
#include "core/StateIds.h"
#include "support/ProcessorFixture.h"

// Covers the path from a control to the info line: whether a control type and name can be learned,
// how a control's texts are stored on the component and read back, and how the label shows them.
// The label works on the record it is given and may rewrite its value, then goes back to the kit
// name when its timer fires. The tests call that timer callback themselves, so nothing here waits
// for the delay.
TEST (ControlTypeTest, LearnableExactlyForTypesWithAGroupAndANamedControl)
{
    struct Case { int type; const char* name; bool learnable; };
    // Both conditions have to hold: Pad with "FilterCut" is learnable, Pad with an empty name is
    // not, and PadSlot is refused in spite of its name. The bare numbers check that values without
    // a learnable type, a negative one included, give false.
    const Case cases[] {
        { ControlType::None, "FilterCut", false },
        { ControlType::Pad, "FilterCut", true },
        { ControlType::Pad, "", false },
        { ControlType::Layer, "LayerVolume", true },
        { ControlType::Bus, "BusVolume", true },
        { ControlType::MasterMixSlot, "Mute", true },
        { ControlType::Bus1MixSlot, "Mute", true },
        { ControlType::Bus4MixSlot, "Mute", true },
        { ControlType::Send1, "SendVolume", true },
        { ControlType::Send2, "SendVolume", true },
        { ControlType::Unique, "GlobalVolume", true },
        { ControlType::Unique, "", false },
        { ControlType::PadSlot, "Volume", false },
        { ControlType::LayerSlot, "Volume", false },
        { ControlType::Sequencer, "SeqPlay", false },
        { 15, "Anything", false },
        { ControlType::Special, "NextKit", true },
        { ControlType::Special, "", false },
        { 17, "Anything", false },
        { -1, "Anything", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " '" + c.name + "'");
        EXPECT_EQ (isLearnable (c.type, juce::String (c.name)), c.learnable);

        // The overload for a component goes by the component's name and must agree with the one
        // for a string.
        juce::Component control (c.name);
        EXPECT_EQ (isLearnable (c.type, control), c.learnable);
    }
}

TEST (ControlTypeTest, SetControlInfoFillsTheRecordAControlReads)
{
    juce::Component control;
    // A component that was never given any info reads as an empty record.
    EXPECT_TRUE (readControlInfo (control).object.isEmpty());

    setControlInfo (control, "PAD", "Filter Cutoff");
    const auto info = readControlInfo (control);
    EXPECT_EQ (info.object, "PAD");
    EXPECT_EQ (info.function, "Filter Cutoff");
    EXPECT_TRUE (info.value.isEmpty());
    // The text lives in the component's own properties, so code that reads the property directly
    // finds the same one.
    EXPECT_EQ (control.getProperties()[StateIds::controlInfoFunc].toString(), "Filter Cutoff");
}

class InfoLabelTest : public ProcessorFixture {};

TEST_F (InfoLabelTest, ShowsTheThreeTextsAndShortensLongValuesInTheRecord)
{
    InfoLabel label (*processor, processor->getAppState());

    struct Case { const char* value; const char* shown; };
    // Above 11 characters the value becomes its first three, a point and its last five. The 25
    // characters of the sample name give "Ver" + "." + "e.wav", nine in all.
    const Case cases[] {
        { "", "" },
        { "-12.5 dB", "-12.5 dB" },
        { "12345678901", "12345678901" },           // 11 characters: unchanged
        { "123456789012", "123.89012" },            // 12: characters 1-3, ".", 8-12
        { "Very long sample name.wav", "Ver.e.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Not const, and made anew for each row, because `showInfo` writes the shortened value
        // back into it.
        ControlInfo info { "PAD", "Volume", c.value };
        label.showInfo (info);
        EXPECT_EQ (label.getObjectText(), "PAD");
        EXPECT_EQ (label.getFunctionText(), "Volume");
        EXPECT_EQ (label.getValueText(), c.shown);
        EXPECT_EQ (info.value, c.shown);
        EXPECT_EQ (label.getTimerInterval(), InfoLabel::revertDelayMs);
    }
}

TEST_F (InfoLabelTest, RevertsToTheKitNameOrToRimbaltoWhenTheTimerFires)
{
    auto& appState = processor->getAppState();
    // Emptied before the label exists, so that the first revert has no kit name to show.
    appState.setProperty (StateIds::loadedDrumKitName, juce::String(), nullptr);
    InfoLabel label (*processor, appState);
    // The delay is set by construction alone, before any control has been shown.
    EXPECT_EQ (label.getTimerInterval(), InfoLabel::firstIdleDelayMs);

    ControlInfo first { "PAD", "Volume", "0.0 dB" };
    label.showInfo (first);
    ControlInfo second { "LAYER", "Pitch", "+2 st" };
    label.showInfo (second);   // the newest control wins and the 2500 ms start again
    EXPECT_EQ (label.getObjectText(), "LAYER");
    EXPECT_TRUE (label.isTimerRunning());

    label.timerCallback();
    EXPECT_EQ (label.getObjectText(), "");
    EXPECT_EQ (label.getFunctionText(), "Rimbalto");
    EXPECT_EQ (label.getValueText(), "");
    // The revert fires once; the timer stays off until the next `showInfo`.
    EXPECT_FALSE (label.isTimerRunning());

    // Set while the label already exists: the revert must use the name as it is now, not as it was
    // at construction.
    appState.setProperty (StateIds::loadedDrumKitName, "Dusty Breaks", nullptr);
    label.showInfo (first);
    label.timerCallback();
    EXPECT_EQ (label.getObjectText(), "DrumKit");
    EXPECT_EQ (label.getFunctionText(), "Dusty Breaks");
    EXPECT_EQ (label.getValueText(), "");
}
