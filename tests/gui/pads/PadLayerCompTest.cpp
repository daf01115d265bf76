// The layer page in the real editor: the velocity range operations, the layer mixer's copy rule,
// envelope edits handed to the sound, marker clicks and controller values, the enablement of the
// page's controls, knob edits and their copy to selected layers, the layer strip's clicks, drops
// and the external editor's argument list.
#include <gtest/gtest.h>

#include "core/Launcher.h"
#include "gui/pads/PadLayerComp.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

namespace
{
using Ranges = VelocityRangeEditorComp::Ranges;

class PadLayerTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        processor->getPrefTree().setProperty (StateIds::PreviewLayerOnClick, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::ApplyPadColorToControls, false, nullptr);
        processor->getPrefTree().setProperty (StateIds::ExternalEditor, "", nullptr);
        gui = std::make_unique<GuiDriver> (*processor);
        page = gui->findByClass<PadLayerComp>();
        ASSERT_NE (page, nullptr);
    }

    void TearDown() override
    {
        Launcher::setRecorderForTesting ({});
        gui.reset();
        ProcessorFixture::TearDown();
    }

    juce::File sampleFile (const juce::String& name, int channels = 1)
    {
        std::vector<std::vector<float>> audio ((size_t) channels, makeSine (220.0, 48000.0, 9600));
        return writeTestWav (folder().getChildFile (name), audio, 48000.0, 24);
    }

    static juce::File folder()
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("LayerPageSamples");
        f.createDirectory();
        return f;
    }

    PadController& pad (int index) { return *processor->padsManager.getPad (index); }

    void loadLayers (int padIndex, int count, int channels = 1)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < count; ++i)
            files.add (sampleFile ("layer" + juce::String (i) + "_" + juce::String (channels) + ".wav", channels));
        processor->loadSaveManager.addLayersToPad (padIndex, files);
        ASSERT_TRUE (gui->pumpUntil ([&] { return pad (padIndex).getNumLayers() == count && ! pad (padIndex).isBusy (false)
                                                  && ! pad (padIndex).isLayerBusy (count - 1); }, 8000));
        makeActive (padIndex);
    }

    void makeActive (int padIndex)
    {
        processor->getAppState().setProperty (StateIds::guiActivePad, padIndex, nullptr);
        processor->getAppState().sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
        gui->pump();
    }

    float layerValue (int padIndex, int layer, const char* id)
    {
        return pad (padIndex).getLayer (layer)->getParameters().getParameter (id)->getValue();
    }

    Ranges rangesOf (int padIndex)
    {
        Ranges result;
        for (int i = 0; i < pad (padIndex).getNumLayers(); ++i)
            result.push_back ({ juce::roundToInt (layerValue (padIndex, i, "VelocityMin") * 127.0f),
                                juce::roundToInt (layerValue (padIndex, i, "VelocityMax") * 127.0f) });
        return result;
    }

    std::unique_ptr<GuiDriver> gui;
    PadLayerComp* page = nullptr;
};
}

TEST_F (PadLayerTest, VelocityRangeOperations)
{
    struct FallCase { int layers, perBand; Ranges expected; };
    for (const auto& c : { FallCase { 3, 1, { { 85, 127 }, { 42, 84 }, { 0, 41 } } },
                           FallCase { 3, 2, { { 64, 127 }, { 64, 127 }, { 0, 63 } } },
                           FallCase { 4, 2, { { 64, 127 }, { 64, 127 }, { 0, 63 }, { 0, 63 } } },
                           FallCase { 4, 1, { { 96, 127 }, { 64, 95 }, { 32, 63 }, { 0, 31 } } },
                           FallCase { 5, 4, { { 64, 127 }, { 64, 127 }, { 64, 127 }, { 64, 127 }, { 0, 63 } } } })
    {
        SCOPED_TRACE (juce::String (c.layers) + " by " + juce::String (c.perBand));
        EXPECT_EQ (VelocityRangeEditorComp::fallByRanges (c.layers, c.perBand), c.expected);
    }
    EXPECT_EQ (VelocityRangeEditorComp::invertedRanges ({ { 96, 127 }, { 0, 31 } }), (Ranges { { 0, 31 }, { 96, 127 } }));

    struct OverlapCase { Ranges input, expected; };
    for (const auto& c : { OverlapCase { { { 0, 127 }, { 0, 127 } }, { { 127, 127 }, { 0, 126 } } },
                           OverlapCase { { { 40, 100 }, { 0, 60 } }, { { 61, 100 }, { 0, 60 } } },
                           OverlapCase { { { 0, 0 }, { 0, 0 } }, { { 0, 0 }, { 0, 0 } } },
                           OverlapCase { { { 90, 127 }, { 0, 50 } }, { { 90, 127 }, { 0, 50 } } } })
    {
        const auto result = VelocityRangeEditorComp::withoutOverlaps (c.input);
        EXPECT_EQ (result, c.expected);
        for (auto [low, high] : result)
            EXPECT_TRUE (low >= 0 && low <= high);
    }

    // Through the menu on a real pad: the layers' parameters take the ranges.
    loadLayers (2, 3);
    auto& editor = page->velocityEditor;
    ASSERT_EQ (editor.getPadIndex(), 2);
    editor.handleRangeMenuChoice (VelocityRangeEditorComp::fallByFirstId);
    EXPECT_EQ (rangesOf (2), (Ranges { { 85, 127 }, { 42, 84 }, { 0, 41 } }));
    editor.handleRangeMenuChoice (VelocityRangeEditorComp::invertId);
    EXPECT_EQ (rangesOf (2), (Ranges { { 0, 42 }, { 43, 85 }, { 86, 127 } }));
    editor.handleRangeMenuChoice (VelocityRangeEditorComp::resetId);
    EXPECT_EQ (rangesOf (2), (Ranges { { 0, 127 }, { 0, 127 }, { 0, 127 } }));
    editor.handleRangeMenuChoice (VelocityRangeEditorComp::removeOverlapsId);
    const auto fixed = rangesOf (2);
    EXPECT_EQ (fixed[0].second, 127);
    EXPECT_EQ (editor.getRangeSlider (0).getControlInfo().value, juce::String (fixed[0].first) + " - 127");
    EXPECT_TRUE (editor.getRangeSlider (1).isVisible());
    EXPECT_FALSE (editor.getRangeSlider (3).isVisible());
}

TEST_F (PadLayerTest, LayerMixerCopiesOnlyFromTheActiveOrSelectedLayers)
{
    loadLayers (1, 4);
    struct MixCase { int active; std::vector<int> selected; int moved; std::vector<int> changed; };
    for (const auto& c : { MixCase { 0, { 1, 3 }, 1, { 0, 1, 3 } },
                           MixCase { 0, { 1, 3 }, 2, { 2 } },
                           MixCase { 0, {}, 0, { 0 } },
                           MixCase { 2, { 1 }, 2, { 1, 2 } } })
    {
        SCOPED_TRACE (c.moved);
        std::vector<float> before;
        for (int i = 0; i < 4; ++i)
        {
            pad (1).getLayer (i)->getParameters().getParameter ("Volume")->setValueNotifyingHost (0.5f);
            before.push_back (layerValue (1, i, "Volume"));
        }
        pad (1).setActiveLayer (c.active, false);
        pad (1).selectedLayers.clear();
        for (int s : c.selected)
            pad (1).selectedLayers.setBit (s);
        page->attachToActiveLayer();

        auto& slot = page->layerMixer.getSlot (c.moved);
        ASSERT_TRUE (slot.isVisible());
        slot.fader.setValue (slot.fader.getMaximum(), juce::sendNotificationSync);
        slot.onUserVolumeEdit();
        for (int i = 0; i < 4; ++i)
        {
            const bool expected = std::find (c.changed.begin(), c.changed.end(), i) != c.changed.end();
            EXPECT_EQ (layerValue (1, i, "Volume") != before[(size_t) i], expected) << "layer " << i;
        }
    }
    EXPECT_FALSE (page->layerMixer.getSlot (4).isVisible());

    // Hidden, the mixer's timer leaves the meters' counters alone.
    auto& source = pad (1).getLayer (0)->getMeterSource();
    page->showView (0);
    source.markRepaint();
    const int counter = source.getRepaintCounter();
    gui->pump();
    EXPECT_EQ (source.getRepaintCounter(), counter);
    page->showView (2);
    gui->pump();
    EXPECT_LT (source.getRepaintCounter(), counter);
}

TEST_F (PadLayerTest, EnvelopeEditsReachTheSound)
{
    loadLayers (0, 1);
    auto& overlay = page->waveformEditor.getOverlay();
    auto* sound = pad (0).getActiveLayer()->getLayerSound();
    ASSERT_NE (sound, nullptr);
    const int before = sound->getEnvelopeVersion();
    const auto [start, end] = sound->getMarkersSeconds();

    ASSERT_TRUE (overlay.addNodeAt ((start + end) / 2.0, 0.25f));
    LayerEnvelopeSnapshot stored;
    sound->copyEnvelopeSnapshot (stored);
    EXPECT_GT (stored.version, before);
    ASSERT_EQ (stored.nodeCount, overlay.getEnvelope().nodeCount);
    EXPECT_EQ (stored.nodeCount, 5);
    for (int i = 0; i < stored.nodeCount; ++i)
    {
        EXPECT_FLOAT_EQ (stored.nodes[(size_t) i].value, overlay.getEnvelope().nodes[(size_t) i].value);
        EXPECT_FLOAT_EQ (stored.nodes[(size_t) i].position, overlay.getEnvelope().nodes[(size_t) i].position);
    }

    const int afterAdd = stored.version;
    overlay.deleteNode (2, true);
    sound->copyEnvelopeSnapshot (stored);
    EXPECT_GT (stored.version, afterAdd);
    EXPECT_EQ (stored.nodeCount, 4);
    overlay.deleteNode (1, true);   // 4 nodes stay
    EXPECT_EQ (overlay.getEnvelope().nodeCount, 4);

    // The node menu: "Init Envelope" puts back the flat default.
    const auto menu = overlay.buildNodeMenu (overlay.getNode (1));
    overlay.handleNodeMenuChoice (overlay.getNode (1), LayerEnvelopeOverlay::initId);
    sound->copyEnvelopeSnapshot (stored);
    EXPECT_EQ (stored.nodeCount, 4);
    EXPECT_FLOAT_EQ (stored.nodes[1].value, 1.0f);
    EXPECT_FLOAT_EQ (stored.nodes[2].value, 1.0f);
}

TEST_F (PadLayerTest, MarkerClicksAndControllerValuesMoveTheMarkers)
{
    loadLayers (0, 1);
    auto& editor = page->waveformEditor;
    auto& overlay = editor.getOverlay();
    auto* sound = pad (0).getActiveLayer()->getLayerSound();
    const auto visible = editor.getModel().getVisibleRange();
    ASSERT_GT (visible.getLength(), 0.0);

    // CTRL + left click sets the start, CTRL + right click the end.
    const int x = overlay.getWidth() / 4;
    gui->click (overlay, juce::ModifierKeys::ctrlModifier, juce::Point<int> { x, overlay.getHeight() / 2 });
    EXPECT_NEAR (sound->getMarkersSeconds().first, overlay.xToTime (x), 1e-3);
    gui->rightClick (overlay, juce::ModifierKeys::ctrlModifier, juce::Point<int> { 3 * x, overlay.getHeight() / 2 });
    EXPECT_NEAR (sound->getMarkersSeconds().second, overlay.xToTime (3 * x), 1e-3);

    // Absolute controller values: 127 puts the end marker on the right edge, 0 the start on the left.
    processor->getAppState().setProperty (StateIds::endSliderMidiValue, 127, nullptr);
    EXPECT_NEAR (sound->getMarkersSeconds().second, visible.getEnd(), 1e-6);
    processor->getAppState().setProperty (StateIds::startSliderMidiValue, 0, nullptr);
    EXPECT_NEAR (sound->getMarkersSeconds().first, visible.getStart(), 1e-6);

    // Relative: 1 and 65 move right by 1/512 of the visible length, 63 left, 64 nothing.
    processor->midiManager.getCcMapTree().setProperty ("CcMode", 1, nullptr);
    const double step = visible.getLength() / 512.0;
    editor.applyMarkerCc (65, sound->getMarkersSeconds().first, 0);
    EXPECT_NEAR (sound->getMarkersSeconds().first, visible.getStart() + step, 1e-6);
    editor.applyMarkerCc (64, sound->getMarkersSeconds().first, 0);
    EXPECT_NEAR (sound->getMarkersSeconds().first, visible.getStart() + step, 1e-6);
    editor.applyMarkerCc (63, sound->getMarkersSeconds().first, 0);
    EXPECT_NEAR (sound->getMarkersSeconds().first, visible.getStart(), 1e-6);
    processor->midiManager.getCcMapTree().setProperty ("CcMode", 0, nullptr);
}

TEST_F (PadLayerTest, EnablementFollowsTheLayer)
{
    // No sound: layer controls disabled, logo shown.
    makeActive (9);
    EXPECT_FALSE (page->volumeKnob.isEnabled());
    EXPECT_FALSE (page->muteButton.isEnabled());
    EXPECT_FALSE (page->channelsModeBox.isEnabled());
    EXPECT_TRUE (page->logo.isVisible());
    EXPECT_FALSE (page->sampleName.isVisible());

    // Mono: "Channels Mode" shows "Mono" and is disabled.
    loadLayers (0, 1, 1);
    EXPECT_TRUE (page->volumeKnob.isEnabled());
    EXPECT_EQ (page->channelsModeBox.getSelectedItemIndex(), 1);
    EXPECT_FALSE (page->channelsModeBox.isEnabled());
    EXPECT_FALSE (page->logo.isVisible());

    loadLayers (3, 1, 2);
    EXPECT_TRUE (page->channelsModeBox.isEnabled());

    struct SwitchCase { const char* key; bool on; std::vector<juce::Component*> enabled, disabled; };
    const std::vector<SwitchCase> cases {
        { "StretchIsOn", false, {}, { &page->stretchRatio, &page->stretchModeBox, &page->stretchPitchKnob } },
        { "StretchIsOn", true, { &page->stretchRatio, &page->stretchModeBox, &page->stretchPitchKnob }, { &page->sliceButton } },
        { "IsReverse", true, {}, { &page->sliceButton } },
        { "PitchEnvIsOn", false, {}, { &page->envP1Knob, &page->envT2Knob } },
        { "PitchEnvIsOn", true, { &page->envP1Knob, &page->envT1Knob, &page->envP2Knob, &page->envT2Knob }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + (c.on ? " on" : " off"));
        for (auto* key : { "StretchIsOn", "IsReverse", "PitchEnvIsOn" })
            pad (3).getLayer (0)->getParameters().getParameter (key)->setValueNotifyingHost (0.0f);
        pad (3).getLayer (0)->getParameters().getParameter (c.key)->setValueNotifyingHost (c.on ? 1.0f : 0.0f);
        gui->pump();
        page->attachToActiveLayer();
        for (auto* comp : c.enabled)
            EXPECT_TRUE (comp->isEnabled());
        for (auto* comp : c.disabled)
            EXPECT_FALSE (comp->isEnabled());
    }
}

TEST_F (PadLayerTest, KnobEditsReachTheLayerAndTheSelection)
{
    loadLayers (4, 3);
    pad (4).setActiveLayer (0, false);
    pad (4).selectedLayers.setBit (2);
    page->attachToActiveLayer();
    const float before = layerValue (4, 2, "Pan");

    gui->drag (page->panKnob.getKnob(), { 0, -40 });
    EXPECT_NE (layerValue (4, 0, "Pan"), before);
    EXPECT_EQ (layerValue (4, 2, "Pan"), layerValue (4, 0, "Pan"));
    EXPECT_EQ (layerValue (4, 1, "Pan"), before);

    // The stretch pitch is never copied.
    pad (4).getLayer (0)->getParameters().getParameter ("StretchIsOn")->setValueNotifyingHost (1.0f);
    gui->pump();
    page->attachToActiveLayer();
    const float stretchBefore = layerValue (4, 2, "StretchPitch");
    gui->drag (page->stretchPitchKnob.getKnob(), { 0, -40 });
    EXPECT_NE (layerValue (4, 0, "StretchPitch"), stretchBefore);
    EXPECT_EQ (layerValue (4, 2, "StretchPitch"), stretchBefore);

    // A host change of the active layer is shown, never copied.
    pad (4).getLayer (0)->getParameters().getParameter ("Volume")->setValueNotifyingHost (0.1f);
    gui->pump();
    EXPECT_NE (layerValue (4, 2, "Volume"), 0.1f);
}

TEST_F (PadLayerTest, LayerStripClicks)
{
    loadLayers (5, 4);
    pad (5).setActiveLayer (0, false);
    page->attachToActiveLayer();
    auto& buttons = page->layerButtons;
    auto& app = processor->getAppState();

    // A plain click makes the layer active.
    gui->click (*buttons[2]);
    EXPECT_EQ (pad (5).activeLayer.load(), 2);

    // CTRL-click on a second layer selects both; again leaves one, which empties the selection.
    gui->click (*buttons[3], juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (pad (5).selectedLayers[2] && pad (5).selectedLayers[3]);
    gui->click (*buttons[3], juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (pad (5).selectedLayers.isZero());
    EXPECT_FALSE ((bool) buttons[2]->getProperties()[StateIds::layerButtonIsInMultiselection]);

    // CTRL + right-click selects all; a plain click clears it on release.
    gui->rightClick (*buttons[1], juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (pad (5).selectedLayers.countNumberOfSetBits(), 4);
    gui->click (*buttons[1]);
    EXPECT_TRUE (pad (5).selectedLayers.isZero());
    EXPECT_EQ (pad (5).activeLayer.load(), 1);

    // SHIFT-click mutes layer 3 (it becomes active), SHIFT + right-click solos it.
    gui->click (*buttons[3], juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (pad (5).activeLayer.load(), 3);
    EXPECT_EQ (layerValue (5, 3, "Mute"), 1.0f);
    gui->rightClick (*buttons[3], juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (layerValue (5, 3, "Solo"), 1.0f);

    // The one-shot flags are cleared after every press.
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonDelete, false));
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonMultiSelectToggle, false));
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonSelectAll, false));
    EXPECT_EQ ((int) app.getProperty (StateIds::layerButtonClicked, 0), -1);

    // A middle click deletes the pressed layer and plays nothing.
    processor->getPrefTree().setProperty (StateIds::PreviewLayerOnClick, true, nullptr);
    gui->middleClick (*buttons[1]);
    ASSERT_TRUE (gui->pumpUntil ([&] { return pad (5).getNumLayers() == 3 && ! pad (5).isBusy (false); }, 5000));
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonDelete, false));
    EXPECT_FALSE (buttons[3]->isVisible());

    // The layer menu's items.
    const auto menu = page->buildLayerMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    EXPECT_EQ (texts, juce::StringArray ({ "Delete", "Duplicate", "Render...", "Render (Replace)...", "Load file in Slicer",
                                           "Show file...", "Edit with " }));
}

TEST_F (PadLayerTest, DropsReplaceOrAddLayers)
{
    loadLayers (6, 15);
    const auto replacement = sampleFile ("replacement.wav", 2);
    page->dropFilesAt (page->getViewArea().getCentre(), { replacement.getFullPathName() });
    ASSERT_TRUE (gui->pumpUntil ([&] {
        auto* sound = pad (6).getActiveLayer()->getLayerSound();
        return sound != nullptr && sound->getLoadedSound() != nullptr && sound->getLoadedSound()->fileName == "replacement.wav"
               && ! pad (6).isBusy (false); }, 5000));
    EXPECT_EQ (pad (6).getNumLayers(), 15);

    // Three files onto the strip of a pad with 15 layers add one.
    page->dropFilesAt (page->getLayerStripArea().getCentre(),
                       { sampleFile ("a.wav").getFullPathName(), sampleFile ("b.wav").getFullPathName(),
                         sampleFile ("c.wav").getFullPathName() });
    ASSERT_TRUE (gui->pumpUntil ([&] { return pad (6).getNumLayers() == 16 && ! pad (6).isBusy (false); }, 5000));
    gui->pump();
    EXPECT_EQ (pad (6).getNumLayers(), 16);

    // Elsewhere nothing happens.
    page->dropFilesAt ({ 1, page->getHeight() - 2 }, { sampleFile ("d.wav").getFullPathName() });
    gui->pump();
    EXPECT_EQ (pad (6).getNumLayers(), 16);
}

TEST_F (PadLayerTest, ExternalEditorStartsWithAnArgumentList)
{
    loadLayers (7, 1);
    juce::Array<juce::StringArray> started;
    Launcher::setRecorderForTesting ([&] (const juce::StringArray& arguments) { started.add (arguments); return true; });

    // No editor: the item is disabled and nothing starts.
    page->editActiveLayerExternally();
    EXPECT_TRUE (started.isEmpty());

    auto editor = folder().getChildFile ("my editor");
    editor.replaceWithText ("#!/bin/sh\n");
    processor->getPrefTree().setProperty (StateIds::ExternalEditor, editor.getFullPathName(), nullptr);
    page->handleLayerMenuChoice (PadLayerComp::editWithId);
    page->handleLayerMenuChoice (PadLayerComp::editWithId);
    ASSERT_EQ (started.size(), 2);
    const auto sample = pad (7).getActiveLayer()->getStateTree (false).getProperty (StateIds::SampleFileAbsolute).toString();
    EXPECT_EQ (started[0], juce::StringArray (editor.getFullPathName(), sample));
    EXPECT_EQ (started[1], started[0]);

    // Sample browsing with only its own file in the folder loads nothing; with siblings it walks.
    juce::Random random (1);
    EXPECT_EQ (PadLayerComp::siblingIndex (1, 0, 1, random), -1);
    EXPECT_EQ (PadLayerComp::siblingIndex (1, 11, 12, random), 0);
    EXPECT_EQ (PadLayerComp::siblingIndex (0, 0, 12, random), 11);
    for (int i = 0; i < 50; ++i)
        EXPECT_NE (PadLayerComp::siblingIndex (3, 4, 6, random), 4);
}
