// Every control of the real editor that has a reset value, found by walking its pages, tabs and
// panels: a CTRL-click sets the reset value (and the parameter behind the control follows), an
// ALT-click leaves the value where it was (ALT is fine steps), a double-click sets it too, and its
// help text names the CTRL-click (number fields: a click enters a value, so their double-click
// is the text field's). The walk finds the controls itself, so a control added later is in the
// table without a new row; the list of expected controls makes sure the walk reached every view.
#include <set>
#include <gtest/gtest.h>

#include "gui/browser/BrowserComp.h"
#include "gui/kit/SliderBase.h"
#include "gui/kit/TextSlider.h"
#include "gui/pads/SlicerComp.h"
#include "slicer/SlicerProcessor.h"
#include "EditorWithLayersFixture.h"

namespace
{
class ResetClickInEditorTest : public EditorWithLayersFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, true, nullptr);
        processor->padsManager.getPad (0)->getPadTree().setProperty (StateIds::VelocityCurveIsOn, true, nullptr);
        openWithLayers (2);
    }

    // What a row of the table is called: the control's info-line texts.
    static juce::String describe (SliderBase& slider)
    {
        const auto object = slider.getProperties()["controlInfoObject"].toString();
        const auto function = slider.getProperties()["controlInfoFunc"].toString();
        return (object + " " + function).trim();
    }

    // Where a click leaves the value alone: on the thumb of a linear slider, the centre otherwise.
    static juce::Point<int> clickPoint (SliderBase& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre();
        const auto style = slider.getSliderStyle();
        const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
        if (bar || slider.isRotary())
            return centre;
        const int along = juce::roundToInt (slider.getPositionOfValue (slider.getValue()));
        return slider.isHorizontal() ? juce::Point<int> (along, centre.y) : juce::Point<int> (centre.x, along);
    }

    // True when a click at the point reaches the slider (not a strip scrolled out of view or a
    // panel lying over it).
    bool reachable (SliderBase& slider, juce::Point<int> local) const
    {
        auto& editor = gui->editor();
        auto* hit = editor.getComponentAt (editor.getLocalPoint (&slider, local));
        return hit == &slider || (hit != nullptr && slider.isParentOf (hit));
    }

    // A value well away from the reset value (a fifth of the way from the far end).
    static double awayFromReset (SliderBase& slider)
    {
        const double resetAt = slider.valueToProportionOfLength (slider.getDoubleClickReturnValue());
        return slider.proportionOfLengthToValue (resetAt < 0.5 ? 0.8 : 0.2);
    }

public:
    // The user's clicks that bring the rest of the controls into play.
    void switchOnPitchEnvelopeAndStretching()
    {
        auto* layerPage = gui->findByClass<PadLayerComp>();
        ASSERT_NE (layerPage, nullptr);
        for (auto* key : { "PitchEnvIsOn", "StretchIsOn" })
            for (auto* button : gui->findAllByClass<juce::Button>())
                if (button->getName() == key && layerPage->isParentOf (button) && ! button->getToggleState())
                    gui->click (*button);
        auto& pad = pad0();
        ASSERT_TRUE (gui->pumpUntil ([&] { return ! pad.isBusy (false) && ! pad.isLayerBusy (0); }, 8000));
    }

    // A loop on the slicer page, so its envelope fields take clicks.
    void loadSlicerLoop()
    {
        auto* slicerPage = gui->findByClass<SlicerComp>();
        ASSERT_NE (slicerPage, nullptr);
        auto& slicer = processor->slicerProcessor;
        const auto loop = writeTestWav (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ResetClickLoop.wav"),
                                        { makeSine (110.0, 48000.0, 96000) }, 48000.0, 24);
        ASSERT_TRUE (slicerPage->loadLoop (loop));
        ASSERT_TRUE (gui->pumpUntil ([&] { return slicer.getSlicerSound() != nullptr && ! slicer.isBusy(); }, 20000));
        gui->pump (40);
    }

    void showReverbSends()
    {
        for (auto* box : gui->findAllByClass<juce::ComboBox>())
            if (box->getProperties()["controlInfoFunc"].toString() == "Send Type")
                box->setSelectedItemIndex (1, juce::sendNotificationSync);
        gui->pump();
    }

    void showSamplesBrowserWithoutTempoSync()
    {
        if (auto* sync = dynamic_cast<juce::Button*> (gui->findByName ("SeqSync")))
            if (sync->getToggleState())
                gui->click (*sync);
        if (auto* panel = gui->findByClass<BrowserComp>())
            panel->getTabs().setCurrentTabIndex (1);
        gui->pump (40);
    }
};

struct View
{
    const char* name;
    std::initializer_list<std::pair<juce::Identifier, juce::var>> settings;
    int layerView = -1;   // the layer page's view to show (0 waveform, 1 velocity, 2 mixer)
    std::function<void (ResetClickInEditorTest&)> prepare = {};   // what the user does first
};
}

TEST_F (ResetClickInEditorTest, CtrlClickAndDoubleClickResetAltClickLeaves)
{
    const View views[] {
        { "pad page, layers, filter", { { StateIds::guiActivePage, 0 }, { StateIds::guiActiveBottomTab, 0 }, { StateIds::guiVisibleFX, 0 } }, 0,
          [] (auto& t) { t.switchOnPitchEnvelopeAndStretching(); } },
        { "pad page, layers, FX 2", { { StateIds::guiVisibleFX, 1 } } },
        { "pad page, layers, FX 3", { { StateIds::guiVisibleFX, 2 } } },
        { "pad page, layers, FX 4", { { StateIds::guiVisibleFX, 3 } } },
        { "pad page, layer velocity view", { { StateIds::guiVisibleFX, 0 } }, 1 },
        { "pad page, layer mixer", {}, 2 },
        { "pad page, pad sequence", { { StateIds::guiActiveBottomTab, 1 } } },
        { "pad page, mixer", { { StateIds::guiActiveBottomTab, 2 } } },
        { "pad page, slicer", { { StateIds::guiActiveBottomTab, 3 } } },
        { "pad page, slicer with a loop", {}, -1, [] (auto& t) { t.loadSlicerLoop(); } },
        { "pad page, sends and master", { { StateIds::guiActiveBottomTab, 4 } } },
        { "pad page, sends and master, reverbs", {}, -1, [] (auto& t) { t.showReverbSends(); } },
        { "sequencer page", { { StateIds::guiActivePage, 1 } } },
        { "browser, samples, own tempo", { { StateIds::guiActivePage, 0 }, { StateIds::guiActiveBottomTab, 0 }, { StateIds::guiBrowserActive, true } },
          -1, [] (auto& t) { t.showSamplesBrowserWithoutTempoSync(); } },
    };

    std::set<SliderBase*> tested;
    std::multiset<std::string> found;
    for (const auto& view : views)
    {
        SCOPED_TRACE (view.name);
        show (view.settings);
        if (view.prepare)
            view.prepare (*this);
        if (view.layerView >= 0)
            showLayerView (view.layerView);

        for (auto* slider : gui->findAllByClass<SliderBase>())
        {
            if (! slider->isShowing() || ! slider->isDoubleClickReturnEnabled() || tested.count (slider) > 0)
                continue;
            if (! reachable (*slider, clickPoint (*slider)))
                continue;
            if (! slider->isEnabled() && slider->enableKey != nullptr)
            {
                gui->click (*slider);   // a click on a switched-off section switches it on
                gui->pump();
            }
            if (! slider->isEnabled())
                continue;
            tested.insert (slider);
            found.insert (describe (*slider).toStdString());
            SCOPED_TRACE (describe (*slider) + " [" + slider->getName() + "]");

            EXPECT_TRUE (slider->getTooltip().contains ("CTRL + Left-click to reset")) << slider->getTooltip();
            const double reset = slider->getDoubleClickReturnValue();
            const double tolerance = 1.0e-6 * (slider->getMaximum() - slider->getMinimum());
            const auto setAway = [&]
            {
                slider->setValue (awayFromReset (*slider), juce::sendNotificationSync);
                gui->pump();
                return slider->getValue();
            };

            const double away = setAway();
            // Distances along the control, so skewed ranges count as the mouse sees them.
            const auto along = [&] (double value) { return slider->valueToProportionOfLength (value); };
            ASSERT_GT (std::abs (along (away) - along (reset)), 0.1);
            gui->click (*slider, juce::ModifierKeys::ctrlModifier, clickPoint (*slider));
            gui->pump();
            EXPECT_NEAR (slider->getValue(), reset, tolerance) << "CTRL-click";
            if (auto* parameter = slider->findTargetParameter())
                EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), reset, 1.0e-3 * (slider->getMaximum() - slider->getMinimum()))
                    << "the parameter follows the CTRL-click";

            setAway();
            gui->click (*slider, juce::ModifierKeys::altModifier, clickPoint (*slider));
            gui->pump();
            EXPECT_NEAR (along (slider->getValue()), along (away), 0.02) << "ALT-click";

            // A click on a number field enters a value, so a double-click there is the text
            // field's; its reset is the CTRL-click its tooltip names.
            if (dynamic_cast<TextSlider*> (slider) != nullptr)
                continue;
            setAway();
            gui->doubleClick (*slider, {}, clickPoint (*slider));
            gui->pump();
            EXPECT_NEAR (slider->getValue(), reset, tolerance) << "double-click";
        }
    }

    // The walk reached every panel: the controls the pages are known for, with how many of each
    // at least (the pad strip, the mixer strips and the row editor share "PAD Volume"; the layer
    // knob and the layer mixer's faders share "LAYER Volume").
    const std::pair<const char*, size_t> expected[] {
        { "PAD Volume", 3 }, { "PAD Pan", 3 }, { "PAD Pitch", 1 },
        { "LAYER Volume", 3 }, { "LAYER Pan", 1 }, { "LAYER Pitch", 1 }, { "LAYER Lowpass", 1 }, { "LAYER Highpass", 1 },
        { "LAYER Time Offset (Delay)", 1 }, { "LAYER Pitch (Stretch)", 1 }, { "LAYER Stretch Ratio", 1 },
        { "LAYER Pitch Envelope Pitch 1", 1 }, { "LAYER Pitch Envelope Time 1", 1 },
        { "LAYER Pitch Envelope Pitch 2", 1 }, { "LAYER Pitch Envelope Time 2", 1 },
        { "LAYERS Layers Sum Gain", 1 }, { "PADS Pad Velocity Curve", 1 },
        { "PAD Filter - Cutoff", 1 }, { "PAD Compressor - Threshold", 1 }, { "PAD WaveShaper - Drive", 1 },
        { "PAD Transients - Attack", 1 }, { "PAD Velocity - Volume", 1 }, { "PAD Humanize - Time", 1 },
        { "PAD Volume Envelope - Attack", 1 }, { "PAD Pad Send 1 Amount", 1 }, { "PAD Pad Send 2 Amount", 1 },
        { "BUS Volume", 2 }, { "BUS Pan", 2 }, { "BUS Filter - Cutoff", 1 }, { "BUS Compressor - Ratio", 1 },
        { "SENDS Delay - Volume", 2 }, { "SENDS Reverb - Size", 2 },
        { "SLICER Volume", 1 }, { "SLICER Detection Threshold", 1 }, { "SLICER Attack (All Slices)", 1 },
        { "SLICER Decay (All Slices)", 1 },
        { "SEQUENCER Global Shuffle", 1 }, { "SEQUENCER Row Num Steps", 2 },
        { "Browser Auto preview Volume", 1 }, { "Sequencer BPM", 1 }, { "Rimbalto Global Volume", 1 },
    };
    for (const auto& [name, atLeast] : expected)
        EXPECT_GE (found.count (name), atLeast) << name;
}
