// A control the user merely holds copies nothing that arrives meanwhile: with the mouse pressed and
// still on the active pad's or layer's control, a host (or controller) moving that parameter from
// its own thread is shown on the control but never reaches the selected pads or layers; the
// user's next drag step is copied as before.
#include <functional>
#include <thread>
#include <gtest/gtest.h>

#include "gui/kit/SliderBase.h"
#include "gui/mixer/MixerSlider.h"
#include "gui/mixer/PadMixerSlotComp.h"
#include "gui/pads/LayerMixerComp.h"
#include "gui/pads/PadControlsComp.h"
#include "gui/pads/PadLayerComp.h"
#include "core/ParamKeys.h"
#include "EditorWithLayersFixture.h"

namespace
{
class HeldControlCopiesOnlyUserStepsTest : public EditorWithLayersFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
        // Two layers on pad 0: the active one and a selected one.
        openWithLayers (2);
    }
};

bool isFader (SliderBase& s) { return dynamic_cast<MixerSlider*> (&s) != nullptr; }
bool isKnob (SliderBase& s)  { return ! isFader (s); }
bool anySlider (SliderBase&) { return true; }
bool ofPad0Strip (SliderBase& s)
{
    auto* strip = s.findParentComponentOfClass<PadMixerSlotComp>();
    return strip != nullptr && strip->getIndex() == 0;
}
}

TEST_F (HeldControlCopiesOnlyUserStepsTest, AChangeArrivingWhileTheControlIsHeldIsShownNotCopied)
{
    using Show = std::function<void (HeldControlCopiesOnlyUserStepsTest&)>;
    using Find = std::function<SliderBase* (HeldControlCopiesOnlyUserStepsTest&)>;
    // The parameter edited on the active pad or layer (0) and on the selected one (1).
    using Parameter = std::function<juce::RangedAudioParameter& (HeldControlCopiesOnlyUserStepsTest&, int)>;
    struct Row { const char* name; Show show; Find find; Parameter parameter; };

    const Show padPage = [] (HeldControlCopiesOnlyUserStepsTest& t) { t.show ({ { StateIds::guiActiveBottomTab, 0 } }); };
    const Show mixerTab = [] (HeldControlCopiesOnlyUserStepsTest& t) { t.show ({ { StateIds::guiActiveBottomTab, 2 } }); };
    const auto layerView = [] (int view) -> Show { return [view] (HeldControlCopiesOnlyUserStepsTest& t) { t.showLayerView (view); }; };
    const auto onPads = [] (const char* key) -> Parameter
    {
        return [key] (HeldControlCopiesOnlyUserStepsTest& t, int which) -> juce::RangedAudioParameter& { return t.padParameter (which, key); };
    };
    const auto onLayers = [] (const char* key) -> Parameter
    {
        return [key] (HeldControlCopiesOnlyUserStepsTest& t, int which) -> juce::RangedAudioParameter& { return t.layerParameter (which, key); };
    };

    const Row rows[] {
        { "pad strip Volume", padPage,
          [] (HeldControlCopiesOnlyUserStepsTest& t) { return t.findControl<PadControlsComp> ("PAD", "Volume", anySlider); },
          onPads (ParamKeys::Volume) },
        { "mixer strip fader", mixerTab,
          [] (HeldControlCopiesOnlyUserStepsTest& t) { return t.findControl<PadMixerSlotComp> ("PAD", "Volume", ofPad0Strip); },
          onPads (ParamKeys::Volume) },
        { "layer Volume knob", layerView (0),
          [] (HeldControlCopiesOnlyUserStepsTest& t) { return t.findControl<PadLayerComp> ("LAYER", "Volume", isKnob); },
          onLayers ("Volume") },
        { "layer mixer fader", layerView (2),
          [] (HeldControlCopiesOnlyUserStepsTest& t) { return t.findControl<LayerMixerComp> ("LAYER", "Volume", isFader); },
          onLayers ("Volume") },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        row.show (*this);
        auto* slider = row.find (*this);
        ASSERT_NE (slider, nullptr);
        ASSERT_TRUE (slider->isEnabled());

        // Pads 0 and 1 selected, 0 active; layers 0 and 1 selected, 0 active; all at the default.
        for (int which = 0; which < 2; ++which)
        {
            auto& parameter = row.parameter (*this, which);
            parameter.setValueNotifyingHost (parameter.getDefaultValue());
        }
        auto& selection = processor->padsManager.PadSelection;
        selection.clear();
        selection.setBit (0);
        selection.setBit (1);
        pad0().selectedLayers.clear();
        pad0().selectedLayers.setBit (0);
        pad0().selectedLayers.setBit (1);
        pad0().setActiveLayer (0, true);
        gui->pump (40);

        auto& active = row.parameter (*this, 0);
        auto& selected = row.parameter (*this, 1);

        // Press on the thumb (a knob's centre) and hold still.
        auto start = slider->getLocalBounds().getCentre();
        if (! slider->isRotary() && slider->isVertical())
            start.y = juce::roundToInt (slider->getPositionOfValue (slider->getValue()));
        gui->mouseDown (*slider, start);
        const float selectedWhenPressed = selected.getValue();
        ASSERT_NE (active.getValue(), 0.15f);

        // The host (or a controller) moves the active one from its own thread.
        std::thread host ([&active] { active.setValueNotifyingHost (0.15f); });
        host.join();
        const double shown = active.convertFrom0to1 (0.15f);
        EXPECT_TRUE (gui->pumpUntil ([&] { return std::abs (slider->getValue() - shown) < 1.0e-4; }, 5000))
            << "the control shows the host's value, it shows " << slider->getValue();
        gui->pump (40);
        EXPECT_FLOAT_EQ (active.getValue(), 0.15f);
        EXPECT_FLOAT_EQ (selected.getValue(), selectedWhenPressed) << "the host's value reached the selection";

        // The user's next drag step is the user's own again and is copied.
        gui->mouseDragTo (*slider, start + juce::Point<int> (0, -12));
        EXPECT_NE (active.getValue(), 0.15f) << "the drag step moved the control";
        EXPECT_FLOAT_EQ (selected.getValue(), active.getValue()) << "after the next drag step, mouse still down";
        gui->mouseUp (*slider, start + juce::Point<int> (0, -12));
        gui->pump (40);
        EXPECT_FLOAT_EQ (selected.getValue(), active.getValue()) << "after the release";
    }
}
