// The selected pads and layers follow a drag at every step, not only when it ends: for every
// control that copies to the selection, with the mouse still down after each drag step the
// selected pads (or layers) already hold the value the active one was dragged to; after the
// release all of them are equal, a wheel step and a CTRL-click reset are copied as well, and a
// pad or layer outside the selection never moves.
#include <functional>
#include <gtest/gtest.h>

#include "gui/kit/SliderBase.h"
#include "gui/mixer/MixerSlider.h"
#include "gui/mixer/PadMixerSlotComp.h"
#include "gui/pads/LayerMixerComp.h"
#include "gui/pads/PadControlsComp.h"
#include "gui/pads/PadLayerComp.h"
#include "gui/pads/VelocityRangeEditorComp.h"
#include "core/ParamKeys.h"
#include "EditorWithLayersFixture.h"

namespace
{
class DragCopiesEachStepTest : public EditorWithLayersFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::guiMixerViewBuses, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::guiMixerSyncPadsView, false, nullptr);
        // Three layers on pad 0: the active one, a selected one and one outside the selection.
        openWithLayers (3);
    }
};

// A control that copies, where it is, and the parameter it edits on the active pad or layer
// (index 0), on a selected one (1) and on one outside the selection (2).
struct Row
{
    const char* name;
    std::function<void (DragCopiesEachStepTest&)> showView;
    std::function<SliderBase* (DragCopiesEachStepTest&)> findControl;
    std::function<juce::RangedAudioParameter& (DragCopiesEachStepTest&, int)> parameter;
    bool upperThumb = true;   // two-value sliders: the thumb to drag
};

const auto onPads = [] (const char* key)
{
    // Pads 0 (active), 5 (selected) and 9 (not selected).
    return [key] (DragCopiesEachStepTest& t, int which) -> juce::RangedAudioParameter&
    {
        return t.padParameter (which == 0 ? 0 : (which == 1 ? 5 : 9), key);
    };
};

const auto onLayers = [] (const char* key)
{
    return [key] (DragCopiesEachStepTest& t, int which) -> juce::RangedAudioParameter& { return t.layerParameter (which, key); };
};

const auto padPage = [] (DragCopiesEachStepTest& t) { t.show ({ { StateIds::guiActiveBottomTab, 0 } }); };
const auto mixerTab = [] (DragCopiesEachStepTest& t) { t.show ({ { StateIds::guiActiveBottomTab, 2 } }); };
const auto fxPanel = [] (int index)
{
    return [index] (DragCopiesEachStepTest& t) { t.show ({ { StateIds::guiActiveBottomTab, 0 }, { StateIds::guiVisibleFX, index } }); };
};
const auto layerView = [] (int view) { return [view] (DragCopiesEachStepTest& t) { t.showLayerView (view); }; };

template <typename Within>
auto control (const char* object, const char* function, std::function<bool (SliderBase&)> also = {})
{
    return [=] (DragCopiesEachStepTest& t) { return t.findControl<Within> (object, function, also); };
}

bool isFader (SliderBase& s) { return dynamic_cast<MixerSlider*> (&s) != nullptr; }
bool isKnob (SliderBase& s)  { return ! isFader (s); }
bool ofPad0Strip (SliderBase& s)
{
    for (auto* parent = s.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* strip = dynamic_cast<PadMixerSlotComp*> (parent))
            return strip->getIndex() == 0;
    return false;
}

VelocityRangeSlider* firstRangeSlider (DragCopiesEachStepTest& t)
{
    auto* editor = t.gui->findByClass<VelocityRangeEditorComp>();
    return editor != nullptr ? &editor->getRangeSlider (0) : nullptr;
}
}

TEST_F (DragCopiesEachStepTest, SelectionHoldsTheDraggedValueAtEveryStep)
{
    const Row rows[] {
        { "pad strip Volume", padPage, control<PadControlsComp> ("PAD", "Volume"), onPads (ParamKeys::Volume) },
        { "pad strip Pan", padPage, control<PadControlsComp> ("PAD", "Pan"), onPads (ParamKeys::Pan) },
        { "pad strip Pitch", padPage, control<PadControlsComp> ("PAD", "Pitch"), onPads (ParamKeys::Pitch) },
        { "mixer strip fader", mixerTab, control<PadMixerSlotComp> ("PAD", "Volume", ofPad0Strip), onPads (ParamKeys::Volume) },
        { "mixer strip pan", mixerTab, control<PadMixerSlotComp> ("PAD", "Pan", ofPad0Strip), onPads (ParamKeys::Pan) },
        { "pad send 1", padPage, control<juce::Component> ("PAD", "Pad Send 1 Amount"), onPads (ParamKeys::PadSend1) },
        { "pad send 2", padPage, control<juce::Component> ("PAD", "Pad Send 2 Amount"), onPads (ParamKeys::PadSend2) },
        { "volume envelope attack", padPage, control<juce::Component> ("PAD", "Volume Envelope - Attack"), onPads (ParamKeys::AmpAttack) },
        { "volume envelope decay", padPage, control<juce::Component> ("PAD", "Volume Envelope - Decay"), onPads (ParamKeys::AmpDecay) },
        { "filter cutoff", fxPanel (1), control<juce::Component> ("PAD", "Filter - Cutoff"), onPads (ParamKeys::FilterCut) },
        { "layer Volume knob", layerView (0), control<PadLayerComp> ("LAYER", "Volume", isKnob), onLayers ("Volume") },
        { "layer Pan knob", layerView (0), control<PadLayerComp> ("LAYER", "Pan", isKnob), onLayers ("Pan") },
        { "layer mixer fader", layerView (2), control<LayerMixerComp> ("LAYER", "Volume", isFader), onLayers ("Volume") },
        { "velocity range, upper thumb", layerView (1), firstRangeSlider, onLayers ("VelocityMax"), true },
        { "velocity range, lower thumb", layerView (1), firstRangeSlider, onLayers ("VelocityMin"), false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        row.showView (*this);
        auto* slider = row.findControl (*this);
        ASSERT_NE (slider, nullptr);
        if (! slider->isEnabled() && slider->enableKey != nullptr)
            gui->click (*slider);   // a click on a switched-off section switches it on
        gui->pump();
        ASSERT_TRUE (slider->isEnabled());

        // Everything at its default, the velocity ranges in the middle, so a drag can move them.
        for (int which = 0; which < 3; ++which)
        {
            auto& parameter = row.parameter (*this, which);
            parameter.setValueNotifyingHost (parameter.getDefaultValue());
        }
        if (slider->isTwoValue())
        {
            for (int layer = 0; layer < 3; ++layer)
            {
                layerParameter (layer, "VelocityMin").setValueNotifyingHost (0.3f);
                layerParameter (layer, "VelocityMax").setValueNotifyingHost (0.7f);
            }
            processor->getAppState().sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
        }
        auto& selection = processor->padsManager.PadSelection;
        selection.clear();
        selection.setBit (5);
        pad0().selectedLayers.clear();
        pad0().selectedLayers.setBit (1);
        pad0().setActiveLayer (0, true);
        gui->pump (40);
        if (slider->isTwoValue())
            slider->setMinAndMaxValues (0.3, 0.7, juce::dontSendNotification);   // as the re-bind shows them

        auto& active = row.parameter (*this, 0);
        auto& selected = row.parameter (*this, 1);
        auto& outside = row.parameter (*this, 2);
        const float outsideBefore = outside.getValue();

        // Press on the thumb (a knob's centre), then drag up in steps with the mouse held.
        auto start = slider->getLocalBounds().getCentre();
        if (slider->isTwoValue())
            start.y = juce::roundToInt (slider->getPositionOfValue (row.upperThumb ? slider->getMaxValue() : slider->getMinValue()));
        else if (! slider->isRotary() && slider->isVertical())
            start.y = juce::roundToInt (slider->getPositionOfValue (slider->getValue()));
        const int direction = slider->isTwoValue() && ! row.upperThumb ? 1 : -1;   // the lower thumb moves down

        const float startValue = active.getValue();
        gui->mouseDown (*slider, start);
        float last = active.getValue();
        int stepsThatMoved = 0;
        for (int step = 1; step <= 5; ++step)
        {
            SCOPED_TRACE ("drag step " + juce::String (step));
            gui->mouseDragTo (*slider, start + juce::Point<int> (0, direction * 4 * step));
            const float now = active.getValue();
            if (now != last)
                ++stepsThatMoved;
            last = now;
            EXPECT_FLOAT_EQ (selected.getValue(), now) << "the selected one, mouse still down";
        }
        EXPECT_GE (stepsThatMoved, 3);
        gui->mouseUp (*slider, start + juce::Point<int> (0, direction * 20));
        gui->pump (40);

        EXPECT_NE (active.getValue(), startValue);
        EXPECT_FLOAT_EQ (selected.getValue(), active.getValue()) << "after the release";
        EXPECT_FLOAT_EQ (outside.getValue(), outsideBefore) << "outside the selection";

        // A wheel step and a CTRL-click reset are steps of the user's own too.
        if (slider->isTwoValue())
            continue;
        const float dragged = active.getValue();
        gui->wheel (*slider, 0.2f, {}, start);
        EXPECT_NE (active.getValue(), dragged);
        EXPECT_FLOAT_EQ (selected.getValue(), active.getValue()) << "after a wheel step";
        const float wheeled = active.getValue();
        gui->click (*slider, juce::ModifierKeys::ctrlModifier, start);
        EXPECT_NE (active.getValue(), wheeled);
        EXPECT_FLOAT_EQ (selected.getValue(), active.getValue()) << "after a CTRL-click reset";
        EXPECT_FLOAT_EQ (outside.getValue(), outsideBefore) << "outside the selection";
    }
}
