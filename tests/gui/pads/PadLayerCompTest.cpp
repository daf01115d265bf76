// The layer page in the real editor: the velocity range operations, the layer mixer's copy rule,
// envelope edits handed to the sound, marker clicks and controller values, the enablement of the
// page's controls, knob edits and their copy to selected layers, the layer strip's clicks, drops
// and the external editor's argument list; copy and paste of layers, what a busy layer refuses,
// layers dragged onto the pad grid and the curve handles' first drag step.
#include <map>
#include <optional>
#include <gtest/gtest.h>

#include "core/Launcher.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/pads/MidiPadsComp.h"
#include "gui/pads/PadLayerComp.h"
#include "slicer/BufferProcessor.h"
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

    // A sample of its own pitch, so copies can be told apart by their audio.
    juce::File toneFile (const juce::String& name, double frequency)
    {
        return writeTestWav (folder().getChildFile (name), { makeSine (frequency, 48000.0, 7200) }, 48000.0, 24);
    }

    void loadFiles (int padIndex, const juce::Array<juce::File>& files)
    {
        const int expected = pad (padIndex).getNumLayers() + files.size();
        processor->loadSaveManager.addLayersToPad (padIndex, files);
        ASSERT_TRUE (gui->pumpUntil ([&] { return pad (padIndex).getNumLayers() == expected && idle (padIndex); }, 8000));
    }

    bool idle (int padIndex) { return ! pad (padIndex).isBusy (false); }

    juce::String samplePath (int padIndex, int layer)
    {
        auto* l = pad (padIndex).getLayer (layer);
        return l != nullptr ? l->getStateTree (false).getProperty (StateIds::SampleFileAbsolute).toString() : juce::String();
    }

    // The audio a layer plays (its first frames), as the engine holds it.
    std::vector<float> audioOf (int padIndex, int layer)
    {
        std::vector<float> result;
        auto* sound = pad (padIndex).getLayerSound (layer);
        if (sound == nullptr || sound->getLoadedSound() == nullptr || sound->getLoadedSound()->audio == nullptr)
            return result;
        auto& audio = *sound->getLoadedSound()->audio;
        for (int i = 0; i < juce::jmin (audio.getNumSamples(), 64); ++i)
            result.push_back (audio.getSample (0, i));
        return result;
    }

    std::vector<const LayerProcessor*> layerObjects (int padIndex)
    {
        std::vector<const LayerProcessor*> result;
        for (int i = 0; i < pad (padIndex).getNumLayers(); ++i)
            result.push_back (pad (padIndex).getLayer (i));
        return result;
    }

    static std::map<juce::String, bool> menuItems (const juce::PopupMenu& menu)
    {
        std::map<juce::String, bool> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                result[it.getItem().text] = it.getItem().isEnabled;
        return result;
    }

    // The alert the editor shows, read and cleared.
    juce::String takeAlert()
    {
        gui->pump();
        auto text = processor->settings.alertText;
        processor->settings.alertText = {};
        return text;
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
    EXPECT_TRUE (gui->pumpUntil ([&] { return source.getRepaintCounter() < counter; }));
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

TEST_F (PadLayerTest, EnvelopeDrawnInANarrowStripMatchesTheWholeDrawing)
{
    // The play head repaints strips a few pixels wide: what the envelope draws there must be
    // what a full repaint draws.
    loadLayers (0, 1);
    auto& overlay = page->waveformEditor.getOverlay();
    auto* sound = pad (0).getActiveLayer()->getLayerSound();
    ASSERT_NE (sound, nullptr);
    const auto [start, end] = sound->getMarkersSeconds();
    ASSERT_TRUE (overlay.addNodeAt (start + (end - start) / 3.0, 0.25f));
    const int w = overlay.getWidth(), h = overlay.getHeight();
    ASSERT_GT (w, 40);
    ASSERT_GT (h, 10);

    const auto draw = [&] (juce::Rectangle<int> clip)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        overlay.paint (g);
        return image;
    };
    const auto whole = draw ({ 0, 0, w, h });
    for (int x : { 2, w / 3 - 1, w / 2, w - 5 })
    {
        SCOPED_TRACE (x);
        const auto strip = draw ({ x, 0, 3, h });
        // The renderer's edge smoothing differs by a few levels under a clip, whatever is drawn.
        int largestDifference = 0, drawn = 0;
        for (int px = x; px < x + 3; ++px)
            for (int y = 0; y < h; ++y)
            {
                const auto a = whole.getPixelAt (px, y), b = strip.getPixelAt (px, y);
                drawn += a.getAlpha() > 0 ? 1 : 0;
                for (auto channel : { &juce::Colour::getAlpha, &juce::Colour::getRed, &juce::Colour::getGreen })
                    largestDifference = juce::jmax (largestDifference, std::abs ((int) (a.*channel)() - (int) (b.*channel)()));
            }
        EXPECT_GT (drawn, 0);
        EXPECT_LE (largestDifference, 8);
    }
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
    EXPECT_EQ (texts, juce::StringArray ({ "Delete", "Duplicate", "Copy", "Paste (Replace)", "Paste as New Layer", "Render...",
                                           "Render (Replace)...", "Load file in Slicer", "Show file...", "Edit with " }));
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

TEST_F (PadLayerTest, CopiedLayersPasteOntoLayersAndPads)
{
    loadFiles (2, { toneFile ("copy-source-a.wav", 330.0), toneFile ("copy-source-b.wav", 550.0) });
    loadFiles (3, { toneFile ("copy-target-a.wav", 880.0), toneFile ("copy-target-b.wav", 990.0) });
    makeActive (2);
    pad (2).setActiveLayer (1, false);
    page->attachToActiveLayer();
    auto& source = pad (2).getLayer (1)->getParameters();
    for (auto [id, value] : { std::pair<const char*, float> { "Volume", 0.3f }, { "Pitch", 0.8f }, { "LowPass", 0.4f }, { "VelocityMin", 0.5f } })
        source.getParameter (id)->setValueNotifyingHost (value);
    const auto sourcePath = samplePath (2, 1);
    const auto sourceAudio = audioOf (2, 1);
    ASSERT_FALSE (sourceAudio.empty());

    // Nothing copied yet: the paste items are disabled.
    auto items = menuItems (page->buildLayerMenu());
    EXPECT_TRUE (items["Copy"]);
    EXPECT_FALSE (items["Paste (Replace)"]);
    EXPECT_FALSE (items["Paste as New Layer"]);

    page->handleLayerMenuChoice (PadLayerComp::copyId);
    EXPECT_TRUE (pad (2).selectedLayers.isZero());   // copying selects nothing

    // Onto layer 1 of pad 3: sample, audio and every setting of the source; layer 0 untouched.
    makeActive (3);
    pad (3).setActiveLayer (1, false);
    page->attachToActiveLayer();
    const auto untouched = samplePath (3, 0);
    items = menuItems (page->buildLayerMenu());
    ASSERT_TRUE (items["Paste (Replace)"]);
    page->handleLayerMenuChoice (PadLayerComp::pasteReplaceId);
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (3); }));
    ASSERT_EQ (pad (3).getNumLayers(), 2);
    EXPECT_EQ (samplePath (3, 1), sourcePath);
    EXPECT_EQ (audioOf (3, 1), sourceAudio);
    EXPECT_EQ (samplePath (3, 0), untouched);
    for (auto* id : { "Volume", "Pitch", "LowPass", "VelocityMin", "Pan" })
        EXPECT_FLOAT_EQ (layerValue (3, 1, id), source.getParameter (id)->getValue()) << id;
    EXPECT_EQ (pad (3).activeLayer.load(), 1);
    EXPECT_EQ (page->sampleName.isVisible(), true);

    // The copy owns its audio: with the source layer gone it still pastes, here as a new layer.
    pad (2).setActiveLayer (1, false);
    pad (2).removeActiveLayer();
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (2) && pad (2).getNumLayers() == 1; }));
    page->handleLayerMenuChoice (PadLayerComp::pasteNewId);
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (3) && pad (3).getNumLayers() == 3; }));
    EXPECT_EQ (samplePath (3, 2), sourcePath);
    EXPECT_EQ (audioOf (3, 2), sourceAudio);
    EXPECT_EQ (pad (3).activeLayer.load(), 2);

    // The pad menu pastes the copy onto an empty pad, which becomes the shown pad.
    auto* grid = gui->findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    EXPECT_TRUE (menuItems (grid->buildContextMenu (9))["Paste Layer"]);
    grid->handleContextMenuChoice (9, MidiPadsComp::pasteLayersId);
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (9) && pad (9).getNumLayers() == 1; }));
    EXPECT_EQ (samplePath (9, 0), sourcePath);
    EXPECT_FLOAT_EQ (layerValue (9, 0, "Volume"), 0.3f);
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePad], 9);
    EXPECT_EQ (page->getPadIndex(), 9);

    // Two selected layers: only "as new layers", which appends both in order.
    makeActive (3);
    pad (3).setActiveLayer (0, false);
    pad (3).selectedLayers.setBit (0);
    pad (3).selectedLayers.setBit (1);
    page->attachToActiveLayer();
    page->handleLayerMenuChoice (PadLayerComp::copyId);
    EXPECT_EQ (processor->padsManager.layerClipboard.size(), 2);

    // The copies it replaced are gone, and the page's knobs still edit the active layer.
    const float panBefore = layerValue (3, 0, "Pan");
    gui->drag (page->panKnob.getKnob(), { 0, -40 });
    EXPECT_NE (layerValue (3, 0, "Pan"), panBefore);
    pad (3).selectedLayers.clear();
    makeActive (9);
    items = menuItems (page->buildLayerMenu());
    EXPECT_FALSE (items["Paste (Replace)"]);
    EXPECT_TRUE (items["Paste as New Layers"]);
    page->handleLayerMenuChoice (PadLayerComp::pasteReplaceId);
    gui->pump();
    EXPECT_EQ (pad (9).getNumLayers(), 1);
    page->handleLayerMenuChoice (PadLayerComp::pasteNewId);
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (9) && pad (9).getNumLayers() == 3; }));
    EXPECT_EQ (samplePath (9, 1), untouched);
    EXPECT_EQ (samplePath (9, 2), sourcePath);

    // Refusals leave the pad as it was: a locked pad, a busy pad.
    struct RefusalCase { bool locked, busy; const char* alert; };
    for (const auto& c : { RefusalCase { true, false, "The Pad is locked!" },
                           RefusalCase { false, true, "Another action already in progress" } })
    {
        SCOPED_TRACE (c.alert);
        takeAlert();
        const auto before = layerObjects (9);
        processor->padsManager.PadLockSet.setBit (9, c.locked);
        pad (9).busy = c.busy;
        page->handleLayerMenuChoice (PadLayerComp::pasteNewId);
        grid->handleContextMenuChoice (9, MidiPadsComp::pasteLayersId);
        pad (9).busy = false;
        processor->padsManager.PadLockSet.clearBit (9);
        EXPECT_EQ (takeAlert(), c.alert);
        EXPECT_EQ (layerObjects (9), before);
    }

    // Pads copied twice on the pad grid (the first copies are deleted): the knobs still edit.
    page->attachToActiveLayer();
    for (int i = 0; i < 2; ++i)
        processor->padsManager.copyPads (false);
    const int shown = pad (9).activeLayer.load();
    const float volumeBefore = layerValue (9, shown, "Volume");
    gui->drag (page->volumeKnob.getKnob(), { 0, 40 });
    EXPECT_NE (layerValue (9, shown, "Volume"), volumeBefore);
    processor->padsManager.deleteClipboardEntries();

    // A copy refused on a busy pad keeps the clipboard as it was (still the two layers).
    pad (9).busy = true;
    page->handleLayerMenuChoice (PadLayerComp::copyId);
    pad (9).busy = false;
    EXPECT_EQ (takeAlert(), "Another action already in progress");
    EXPECT_EQ (processor->padsManager.layerClipboard.size(), 2);
}

TEST_F (PadLayerTest, BusyLayerRefusesEditsAndKeepsThePad)
{
    loadFiles (4, { toneFile ("busy-a.wav", 300.0), toneFile ("busy-b.wav", 400.0), toneFile ("busy-c.wav", 500.0) });
    makeActive (4);
    pad (4).setActiveLayer (0, false);
    page->attachToActiveLayer();
    auto* editor = gui->editorAs<RimbaltoAudioProcessorEditor>();
    ASSERT_NE (editor, nullptr);
    auto& buttons = page->layerButtons;
    auto& app = processor->getAppState();

    // Layer 1 starts stretching; its job is held, so it stays busy for the whole test.
    struct HeldJobs
    {
        HeldJobs()  { BufferProcessor::holdWorkerJobsForTesting (true); }
        ~HeldJobs() { BufferProcessor::holdWorkerJobsForTesting (false); }
    };
    std::optional<HeldJobs> held (std::in_place);
    pad (4).getLayer (1)->getParameters().getParameter ("StretchIsOn")->setValueNotifyingHost (1.0f);
    gui->pump();
    ASSERT_TRUE (pad (4).isLayerBusy (1));
    const auto before = layerObjects (4);
    const auto paths = juce::StringArray (samplePath (4, 0), samplePath (4, 1), samplePath (4, 2));
    auto unchanged = [&] { return layerObjects (4) == before && samplePath (4, 0) == paths[0] && samplePath (4, 1) == paths[1]
                                  && samplePath (4, 2) == paths[2]; };
    takeAlert();

    // A middle click on the busy layer deletes nothing.
    gui->middleClick (*buttons[1]);
    gui->pump();
    EXPECT_TRUE (unchanged());
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonDelete, false));

    // Dragging layer 0 onto layer 2 while layer 1 is busy: refused with the alert.
    app.setProperty (StateIds::isSwap, true, nullptr);
    gui->dragBetween (*buttons[0], *buttons[2]);
    gui->pump (60);
    EXPECT_TRUE (unchanged());
    EXPECT_EQ (takeAlert(), "Another action already in progress");
    EXPECT_EQ (editor->getAlertPopup().getText(), "Another action already in progress");

    // Dropped onto an empty pad of the grid, the layer stays where it is and the pad stays empty.
    auto* grid = gui->findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (page);
    ASSERT_TRUE (gui->pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
    const auto padCentre = grid->getPadBounds (10).getCentre().roundToInt();
    const auto start = buttons[0]->getLocalBounds().getCentre();
    gui->mouseDown (*buttons[0], start);
    gui->mouseDragTo (*buttons[0], start + juce::Point<int> (7, 0));
    gui->mouseDragTo (*grid, padCentre + juce::Point<int> (0, 20));
    gui->mouseDragTo (*grid, padCentre);
    gui->mouseUp (*grid, padCentre);
    gui->pump (60);
    EXPECT_TRUE (unchanged());
    EXPECT_EQ (pad (10).getNumLayers(), 0);
    EXPECT_FALSE ((bool) app.getProperty (StateIds::isDragAlreadyStarted, false));
    takeAlert();

    // The layer menu on the busy layer: structural items are refused with the alert; the render
    // opens no file chooser.
    gui->click (*buttons[1]);
    ASSERT_EQ (pad (4).activeLayer.load(), 1);
    struct MenuCase { int id; const char* alert; };
    for (const auto& c : { MenuCase { PadLayerComp::deleteId, "Another action already in progress" },
                           MenuCase { PadLayerComp::duplicateId, "Another action already in progress" },
                           MenuCase { PadLayerComp::copyId, "Another action already in progress" },
                           MenuCase { PadLayerComp::renderId, "" },
                           MenuCase { PadLayerComp::renderReplaceId, "" } })
    {
        SCOPED_TRACE (c.id);
        page->handleLayerMenuChoice (c.id);
        gui->pump();
        EXPECT_TRUE (unchanged());
        EXPECT_EQ (takeAlert(), c.alert);
    }
    EXPECT_TRUE (gui->chooserRequests().empty());
    EXPECT_TRUE (processor->padsManager.layerClipboard.isEmpty());

    // Files dropped on the busy layer's view or on the strip load nothing.
    const auto dropped = toneFile ("busy-dropped.wav", 700.0);
    page->filesDropped ({ dropped.getFullPathName() }, page->getViewArea().getCentreX(), page->getViewArea().getCentreY());
    page->filesDropped ({ dropped.getFullPathName() }, page->getLayerStripArea().getCentreX(), page->getLayerStripArea().getCentreY());
    gui->pump (100);
    EXPECT_TRUE (unchanged());
    EXPECT_FALSE (page->dropArea.isVisible());

    // Once the job has run the same drag swaps the layers.
    held.reset();
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (4); }, 8000));
    pad (4).setActiveLayer (0, false);
    page->attachToActiveLayer();
    gui->dragBetween (*buttons[0], *buttons[2]);
    ASSERT_TRUE (gui->pumpUntil ([&] { return idle (4) && pad (4).getLayer (2) == before[0]; }));
    EXPECT_EQ (pad (4).getLayer (0), before[2]);
    EXPECT_EQ (pad (4).activeLayer.load(), 2);
}

TEST_F (PadLayerTest, LayerDraggedOntoAPadMovesOrWithAltCopies)
{
    auto* grid = gui->findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    struct DragCase { bool alt; int target; int sourceLayersAfter; };
    for (const auto& c : { DragCase { true, 6, 2 }, DragCase { false, 5, 1 } })
    {
        SCOPED_TRACE (c.alt ? "ALT copy" : "move");
        pad (1).resetPad();
        loadFiles (1, { toneFile ("lay-a.wav", 260.0), toneFile ("lay-b.wav", 390.0) });
        makeActive (1);
        pad (1).setActiveLayer (1, false);
        page->attachToActiveLayer();
        const auto dragged = samplePath (1, 1);
        const auto audio = audioOf (1, 1);

        // The previous drag's image goes away with its own timer; a drag starts only after that.
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (page);
        ASSERT_TRUE (gui->pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
        const auto mods = c.alt ? juce::ModifierKeys::altModifier : juce::ModifierKeys();
        auto& button = *page->layerButtons[1];
        const auto start = button.getLocalBounds().getCentre();
        const auto padCentre = grid->getPadBounds (c.target).getCentre().roundToInt();
        gui->mouseDown (button, start, mods);
        gui->mouseDragTo (button, start + juce::Point<int> (3, 0), mods);
        gui->mouseDragTo (button, start + juce::Point<int> (7, 0), mods);
        ASSERT_TRUE (container->isDragAndDropActive());
        EXPECT_EQ (container->getCurrentDragDescription().toString(), "Lay");
        for (int step = 1; step <= 4; ++step)
            gui->mouseDragTo (*grid, padCentre + juce::Point<int> (0, 40 * (4 - step)), mods);
        EXPECT_EQ (grid->getHoverPad(), c.target);
        gui->mouseUp (*grid, padCentre, mods);
        ASSERT_TRUE (gui->pumpUntil ([&] { return idle (c.target) && idle (1) && pad (c.target).getNumLayers() == 1
                                                  && pad (1).getNumLayers() == c.sourceLayersAfter; }, 5000))
            << pad (c.target).getNumLayers() << " on the target, " << pad (1).getNumLayers() << " on the source";
        EXPECT_EQ (pad (1).getNumLayers(), c.sourceLayersAfter);
        EXPECT_EQ (samplePath (c.target, 0), dragged);
        EXPECT_EQ (audioOf (c.target, 0), audio);
        EXPECT_EQ (samplePath (1, 0), folder().getChildFile ("lay-a.wav").getFullPathName());
        EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePad], c.target);
        EXPECT_FALSE ((bool) processor->getAppState()[StateIds::isDragAlreadyStarted]);
    }
}

TEST_F (PadLayerTest, CurveHandleFirstDragStepKeepsTheCurve)
{
    loadLayers (0, 1);
    auto& overlay = page->waveformEditor.getOverlay();
    auto* sound = pad (0).getActiveLayer()->getLayerSound();
    const auto [start, end] = sound->getMarkersSeconds();
    // Node 2 at 0.2 makes segment 1 fall and segment 2 rise: both have a handle.
    ASSERT_TRUE (overlay.addNodeAt (start + 0.5 * (end - start), 0.2f));

    auto dragHandle = [&] (int segment, int dy)
    {
        auto& handle = overlay.getHandle (segment);
        const auto at = handle.getBounds().getCentre();
        gui->mouseDown (overlay, at);
        gui->mouseDragTo (overlay, at + juce::Point<int> (0, dy));
        gui->mouseUp (overlay, at + juce::Point<int> (0, dy));
        return overlay.getEnvelope().nodes[(size_t) segment].curveValue;
    };

    for (int segment : { 1, 2 })
        for (bool sCurve : { false, true })
        {
            SCOPED_TRACE (juce::String (segment) + (sCurve ? " s-curve" : " plain"));
            ASSERT_TRUE (overlay.getHandle (segment).isVisible());
            overlay.straighten (segment);
            const float bent = dragHandle (segment, -12);
            ASSERT_GT (std::abs (bent), 0.05f);
            if (sCurve != overlay.getEnvelope().nodes[(size_t) segment].sCurve)
                overlay.toggleSCurve (segment);
            ASSERT_FLOAT_EQ (overlay.getEnvelope().nodes[(size_t) segment].curveValue, bent);

            // One pixel is 2 / (the segment's height in pixels) of curve value.
            const auto& e = overlay.getEnvelope();
            const float span = std::abs (overlay.valueToY (e.nodes[(size_t) segment].value) - overlay.valueToY (e.nodes[(size_t) segment + 1].value));
            const float after = dragHandle (segment, 1);
            EXPECT_NEAR (after, bent, 1.25f * 2.0f / span);
            EXPECT_NE (after, bent);

            LayerEnvelopeSnapshot stored;
            sound->copyEnvelopeSnapshot (stored);
            EXPECT_FLOAT_EQ (stored.nodes[(size_t) segment].curveValue, after);
            if (sCurve)
                overlay.toggleSCurve (segment);
        }
}
