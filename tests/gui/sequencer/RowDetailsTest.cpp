// Details of the sequencer page's rows in the real editor: the row editor's "Volume" and "Pan"
// knobs keep the info line on the value while they turn, and the pad rows' mini buttons draw
// their faint outline (the text colour at 0.2, at 0.1 while disabled).
#include <gtest/gtest.h>

#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/InfoLabel.h"
#include "gui/sequencer/SeqLanes.h"
#include "gui/sequencer/SequencerPage.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
class RowDetailsTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::HideCursorOnKnobs, false, nullptr);
        app().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
        app().setProperty (StateIds::guiActivePad, 2, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        app().setProperty (StateIds::guiActivePage, 1, nullptr);
        gui->pump (40);
        page = &gui->editorAs<RimbaltoAudioProcessorEditor>()->getSequencerPage();
        ASSERT_TRUE (page->isShowing());
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::ValueTree& app() { return processor->getAppState(); }

    std::unique_ptr<GuiDriver> gui;
    SequencerPage* page = nullptr;
};
}

TEST_F (RowDetailsTest, VolumeAndPanShowTheirValueOnTheInfoLineWhileTurned)
{
    // A row editor with an info line of its own, so no other view of the same parameters (the
    // pad strip, the mixer) can be what writes the line.
    InfoLabel info (*processor, app());
    auto tempValues = SeqLanes::makeTempValues();
    SeqRowEditorComp editor (*processor, info, tempValues, true);
    editor.setBounds (20, 20, 1000, 120);
    editor.addToDesktop (0);
    editor.setVisible (true);
    gui->pump (40);

    for (auto* knob : { &editor.getVolumeKnob(), &editor.getPanKnob() })
    {
        auto& slider = knob->getKnob();
        SCOPED_TRACE (slider.getProperties()["controlInfoFunc"].toString());
        ASSERT_GT (slider.getWidth(), 0);
        gui->moveTo (slider);
        gui->mouseDown (slider, slider.getLocalBounds().getCentre());
        juce::StringArray shown;
        for (int dy : { -4, -8, -12 })
        {
            const double before = slider.getValue();
            gui->mouseDragTo (slider, slider.getLocalBounds().getCentre() + juce::Point<int> (0, dy));
            ASSERT_NE (slider.getValue(), before);
            EXPECT_EQ (info.getFunctionText(), slider.getProperties()["controlInfoFunc"].toString());
            shown.add (info.getValueText());
        }
        shown.removeDuplicates (false);
        EXPECT_EQ (shown.size(), 3) << "the value text follows every step: " << shown.joinIntoString (" | ");
        gui->mouseUp (slider, slider.getLocalBounds().getCentre() + juce::Point<int> (0, -12));
    }
    editor.removeFromDesktop();
}

TEST_F (RowDetailsTest, MiniButtonsDrawAFaintOutline)
{
    auto& button = page->getPadsColumn().getRow (2).getButton (3);   // the row's mute
    ASSERT_GT (button.getWidth(), 2);
    const auto textOff = button.findColour (juce::TextButton::textColourOffId);
    const auto idleFill = button.findColour (juce::TextButton::buttonColourId).withAlpha (0.6f);
    struct Case { const char* name; bool enabled; juce::Colour expected; };
    for (auto c : { Case { "idle", true, idleFill.overlaidWith (textOff.withAlpha (0.2f)) },
                    Case { "disabled", false, textOff.withAlpha (0.1f) } })
    {
        SCOPED_TRACE (c.name);
        button.setEnabled (c.enabled);
        // The middle of the top edge: the outline over the fill, away from the icon.
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        const auto pixel = image.getPixelAt (image.getWidth() / 2, 0);
        EXPECT_NEAR (pixel.getAlpha(), c.expected.getAlpha(), 3);
        if (c.expected.getAlpha() < 128)
            continue;   // a faint pixel's colour is too coarse after premultiplying: its alpha says it
        EXPECT_NEAR (pixel.getRed(), c.expected.getRed(), 4);
        EXPECT_NEAR (pixel.getGreen(), c.expected.getGreen(), 4);
        EXPECT_NEAR (pixel.getBlue(), c.expected.getBlue(), 4);
    }
}
