// The layer page in the real editor: the velocity range operations, the layer mixer's copy rule,
// envelope edits handed to the sound, marker clicks and controller values, the enablement of the
// page's controls, knob edits and their copy to selected layers, the layer strip's clicks, drops
// and the external editor's argument list; what a busy layer refuses, layers dragged onto the pad
// grid, the curve handles' first drag step, both menus' lists; and, per control, what it copies
// to the selected layers or pads (only on the user's gesture; the velocity view shows ranges set
// elsewhere without copying them), its reset gestures and the waveform, ratio and beat gestures.
#include <map>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

#include "core/Launcher.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/kit/MidiLearnMenu.h"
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

    // The test processes of a run share one display, and a click or key in another one's window
    // takes the keyboard focus from this one's: a field's editor then closes, as it does for a
    // user who turns to another window. Runs `attempt` (which opens the field's editor) again
    // while another window took the focus from that editor, at most five times; returns the
    // number of attempts spoiled so.
    static int attemptsSpoiledByFocus (NumberEditorBase& field, const std::function<void()>& attempt)
    {
        struct Watch final : juce::Label::Listener, juce::TextEditor::Listener
        {
            explicit Watch (juce::Label& l) : label (l)   { label.addListener (this); }
            ~Watch() override
            {
                label.removeListener (this);
                if (auto* editor = label.getCurrentTextEditor())
                    editor->removeListener (this);
            }
            void labelTextChanged (juce::Label*) override {}
            void editorShown (juce::Label*, juce::TextEditor& editor) override   { editor.addListener (this); }
            // Heard before the label, which closes its editor on the same condition.
            void textEditorTextChanged (juce::TextEditor&) override   { taken = taken || ! label.hasKeyboardFocus (true); }
            void textEditorFocusLost (juce::TextEditor&) override     { taken = taken || ! label.hasKeyboardFocus (true); }
            juce::Label& label;
            bool taken = false;
        };

        int spoiled = 0;
        for (; spoiled < 5; ++spoiled)
        {
            Watch watch (field.getLabel());
            attempt();
            if (! watch.taken)
                break;
        }
        return spoiled;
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

// A velocity view that goes takes only its own thumbs' attachments out of the editor's list: the
// page's knobs, in the same list, keep following their layer.
TEST_F (PadLayerTest, AVelocityViewThatGoesTakesOnlyItsOwnAttachments)
{
    loadLayers (2, 3);
    auto& attachments = processor->dataManager.sliderAttachments;
    const auto listed = [&]
    {
        std::vector<const OwnedSliderAttachment*> list;
        for (const auto& attachment : attachments)
            list.push_back (attachment.get());
        return list;
    };
    const auto pagesOwn = listed();
    ASSERT_FALSE (pagesOwn.empty()) << "the page's knobs follow the active layer";
    {
        InfoLabel info (*processor, processor->getAppState());
        VelocityRangeEditorComp view (*processor, info);
        view.attachToLayers (2);
        ASSERT_EQ (attachments.size(), pagesOwn.size() + 6) << "two thumbs for each of the three layers";
    }
    EXPECT_EQ (listed(), pagesOwn) << "listed after the view went: " << attachments.size() << " attachments";

    auto& volume = *pad (2).getActiveLayer()->getParameters().getParameter ("Volume");
    volume.setValueNotifyingHost (volume.getValue() > 0.5f ? 0.25f : 0.75f);
    gui->pump();
    EXPECT_EQ (page->volumeKnob.getKnob().getValue(), volume.convertFrom0to1 (volume.getValue())) << "the page's volume knob";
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

// While the user types a beat count, the field's editor writes in the page's accent colour: the
// pad's colour with "ApplyPadColorToControls" on, the skin's main colour with it off.
TEST_F (PadLayerTest, BeatNumberTypesInTheAccentColour)
{
    loadLayers (0, 1);
    pad (0).getPadTree().setProperty (StateIds::PadColor, "ff20c040", nullptr);
    pad (0).getLayer (0)->getParameters().getParameter ("StretchIsOn")->setValueNotifyingHost (1.0f);
    gui->pump();
    const auto padColour = juce::Colour (0xff20c040);
    const auto skinColour = processor->skinManager.getCurrentSkin().mainColor;
    ASSERT_NE (padColour, skinColour);

    auto& beats = page->beatNumber;
    for (bool padColourOn : { true, false, true })
    {
        SCOPED_TRACE (padColourOn ? "pad colour on" : "pad colour off");
        processor->getPrefTree().setProperty (StateIds::ApplyPadColorToControls, padColourOn, nullptr);
        makeActive (0);
        ASSERT_TRUE (beats.isEnabled());

        juce::String typingColour;
        const int spoiled = attemptsSpoiledByFocus (beats, [&]
        {
            gui->click (beats, {}, beats.getLocalBounds().getCentre());
            auto* editor = beats.getLabel().getCurrentTextEditor();
            typingColour = editor != nullptr ? editor->findColour (juce::TextEditor::textColourId).toString() : juce::String();
            beats.getLabel().hideEditor (true);
            gui->pump();
        });
        ASSERT_LT (spoiled, 5) << "another window took the focus from the field's editor in every attempt";
        ASSERT_TRUE (typingColour.isNotEmpty()) << "a click in the middle opens the field's editor";
        EXPECT_EQ (typingColour, (padColourOn ? padColour : skinColour).toString());
    }
}

// The layer recounts its length in beats whenever its stretched audio is made anew (stretching
// turned on, a ratio the host moves), and the page binds anew once the new waveform has loaded;
// neither takes away the field's editor while the user types in it, and Return hands the typed
// number to the layer. Another layer made active does close it: the typing was for the first.
TEST_F (PadLayerTest, BeatNumberKeepsTheTypingWhileTheLayerRecountsItsBeats)
{
    loadLayers (0, 2);
    for (int i = 0; i < 2; ++i)
        pad (0).getLayer (i)->getParameters().getParameter ("StretchIsOn")->setValueNotifyingHost (1.0f);
    const auto beatsOf = [&] (int layer) { return (double) pad (0).getLayer (layer)->numBeats.getValue(); };
    const auto stretched = [&] { return ! pad (0).isLayerBusy (0) && ! pad (0).isLayerBusy (1) && idle (0); };
    ASSERT_TRUE (gui->pumpUntil ([&] { return beatsOf (0) > 0.0 && beatsOf (1) > 0.0 && stretched(); }, 8000))
        << "the stretched layers' first counts of beats: " << beatsOf (0) << ", " << beatsOf (1);
    pad (0).setActiveLayer (0, false);
    makeActive (0);
    auto& beats = page->beatNumber;
    ASSERT_TRUE (beats.isEnabled());

    // The count as the field has heard it: its message comes after the layer's count.
    struct HeardCounts final : NumberEditorBase::Listener
    {
        explicit HeardCounts (NumberEditorBase& f) : field (f)  { field.addListener (this); }
        ~HeardCounts() override                                 { field.removeListener (this); }
        void numberEditorValueChanged (double newValue) override { last = newValue; }
        NumberEditorBase& field;
        double last = 0.0;
    } heard (beats);
    auto* ratio = dynamic_cast<juce::RangedAudioParameter*> (pad (0).getLayer (0)->getParameters().getParameter ("StretchRatio"));
    ASSERT_NE (ratio, nullptr);
    const double first = beatsOf (0);

    // The user clicks the field and types 1 over the count; the host then doubles the ratio, and
    // the field hears the layer's new count before Return is pressed.
    juce::String editorAfterTheCount;
    int spoiled = attemptsSpoiledByFocus (beats, [&]
    {
        ratio->setValueNotifyingHost (ratio->convertTo0to1 (1.0f));   // as before a spoiled attempt
        if (! gui->pumpUntil ([&] { return std::abs (beatsOf (0) - first) < 0.01 && stretched(); }, 8000))
        {
            editorAfterTheCount = "never opened: the layer's count did not come back to " + juce::String (first) + " (it counts "
                                  + juce::String (beatsOf (0)) + ")";
            return;
        }
        gui->click (beats);
        juce::Component::SafePointer<juce::TextEditor> editor (beats.getLabel().getCurrentTextEditor());
        if (editor == nullptr)
        {
            editorAfterTheCount = "never opened by the click";
            return;
        }
        gui->pressKeyOn (*editor, juce::KeyPress ('1', {}, '1'));
        ratio->setValueNotifyingHost (ratio->convertTo0to1 (2.0f));
        const bool counted = gui->pumpUntil ([&] { return std::abs (beatsOf (0) - first) > 0.01 && stretched()
                                                          && juce::approximatelyEqual (heard.last, beatsOf (0)); }, 8000);
        gui->pump (50);   // the reloaded waveform's message to the page
        editorAfterTheCount = juce::String (editor != nullptr ? "open with \"" + editor->getText() + "\"" : "closed")
                              + (counted ? "" : ", the field never heard a new count (it heard " + juce::String (heard.last)
                                                    + ", the layer counts " + juce::String (beatsOf (0)) + ")");
        if (editor != nullptr)
            gui->pressKeyOn (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        gui->pumpUntil ([&] { return std::abs (beatsOf (0) - 1.0) < 0.01 && stretched(); }, 8000);
        gui->pump();
    });
    ASSERT_LT (spoiled, 5) << "another window took the focus from the field's editor in every attempt";
    EXPECT_EQ (editorAfterTheCount, "open with \"1\"") << "the editor after the layer's new count";
    EXPECT_NEAR (beatsOf (0), 1.0, 0.01) << "the typed beat reaches the layer";
    EXPECT_EQ (beats.getText(), juce::String ("1.00"));

    // The editor open, layer 1 made active: the editor closes and the field shows layer 1's count.
    bool openBeforeTheSwitch = false, openAfterTheSwitch = true;
    spoiled = attemptsSpoiledByFocus (beats, [&]
    {
        pad (0).setActiveLayer (0, false);
        page->attachToActiveLayer();
        gui->click (beats);
        openBeforeTheSwitch = beats.getLabel().getCurrentTextEditor() != nullptr;
        pad (0).setActiveLayer (1, false);
        page->attachToActiveLayer();
        openAfterTheSwitch = beats.getLabel().getCurrentTextEditor() != nullptr;
        beats.getLabel().hideEditor (true);
    });
    ASSERT_LT (spoiled, 5) << "another window took the focus from the field's editor in every attempt";
    ASSERT_TRUE (openBeforeTheSwitch) << "a click in the middle opens the field's editor";
    EXPECT_FALSE (openAfterTheSwitch) << "the editor closes with another layer active";
    EXPECT_EQ (beats.getText(), juce::String (beatsOf (1), 2));
    EXPECT_NEAR (beatsOf (0), 1.0, 0.01);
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

    // SHIFT + middle click does nothing at all; a plain middle click deletes the pressed layer
    // and plays nothing.
    gui->middleClick (*buttons[1], juce::ModifierKeys::shiftModifier);
    gui->pump (60);
    EXPECT_EQ (pad (5).getNumLayers(), 4);
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonDelete, false));
    processor->getPrefTree().setProperty (StateIds::PreviewLayerOnClick, true, nullptr);
    gui->middleClick (*buttons[1]);
    ASSERT_TRUE (gui->pumpUntil ([&] { return pad (5).getNumLayers() == 3 && ! pad (5).isBusy (false); }, 5000));
    EXPECT_FALSE ((bool) app.getProperty (StateIds::layerButtonDelete, false));
    EXPECT_FALSE (buttons[3]->isVisible());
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

    // No editor, or one named by a path that is not absolute: the item is disabled and nothing starts.
    for (auto* path : { "", "audacity", "bin/my editor.sh" })
    {
        SCOPED_TRACE (path);
        processor->getPrefTree().setProperty (StateIds::ExternalEditor, path, nullptr);
        for (auto [text, enabled] : menuItems (page->buildLayerMenu()))
            if (text.startsWith ("Edit with"))
                EXPECT_FALSE (enabled) << text;
        page->editActiveLayerExternally();
        EXPECT_TRUE (started.isEmpty());
    }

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

TEST_F (PadLayerTest, PadsCopiedTwiceLeaveTheKnobsBound)
{
    // Pads copied twice on the pad grid (the first copies are deleted): the knobs still edit.
    loadLayers (9, 2);
    for (int i = 0; i < 2; ++i)
        processor->padsManager.copyPads (false);
    page->attachToActiveLayer();
    const int shown = pad (9).activeLayer.load();
    const float volumeBefore = layerValue (9, shown, "Volume");
    gui->drag (page->volumeKnob.getKnob(), { 0, 40 });
    EXPECT_NE (layerValue (9, shown, "Volume"), volumeBefore);
    processor->padsManager.deleteClipboardEntries();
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

//==============================================================================
// What each control of the page copies, driven as the user drives it, and what no user made.
namespace
{
class LayerPageCopyTest : public PadLayerTest
{
protected:
    enum Target { toLayers, toPads, toNothing };

    // Pad 4 with three stereo layers, stretching and the pitch envelope on (so their controls
    // are enabled); layers 0 (active) and 2 selected, pads 4 (active) and 5 selected.
    void SetUp() override
    {
        PadLayerTest::SetUp();
        loadLayers (4, 3, 2);
        for (auto* id : { "StretchIsOn", "PitchEnvIsOn" })
            pad (4).getLayer (0)->getParameters().getParameter (id)->setValueNotifyingHost (1.0f);
        settle();
        pad (4).setActiveLayer (0, false);
        pad (4).selectedLayers.setBit (0);
        pad (4).selectedLayers.setBit (2);
        processor->padsManager.PadSelection.setBit (4);
        processor->padsManager.PadSelection.setBit (5);
        page->attachToActiveLayer();
    }

    void settle()
    {
        ASSERT_TRUE (gui->pumpUntil ([&] {
            for (int i = 0; i < pad (4).getNumLayers(); ++i)
                if (pad (4).isLayerBusy (i))
                    return false;
            return idle (4); }, 10000));
    }

    float padValue (int padIndex, const char* key)
    {
        return processor->getMainApvts().getParameter (pad (padIndex).getParamId (key))->getValue();
    }

    // A drag that moves the slider whichever end it starts at.
    void dragSlider (juce::Slider& slider, bool horizontal, const std::function<float()>& read)
    {
        const float before = read();
        gui->drag (slider, horizontal ? juce::Point<int> { 40, 0 } : juce::Point<int> { 0, -40 });
        if (read() == before)
            gui->drag (slider, horizontal ? juce::Point<int> { -40, 0 } : juce::Point<int> { 0, 40 });
    }

    static void chooseNext (juce::ComboBox& box)
    {
        box.setSelectedItemIndex ((box.getSelectedItemIndex() + 1) % box.getNumItems(), juce::sendNotificationSync);
    }

    struct Control
    {
        juce::String what;
        Target target;
        bool onPad;                                          // a pad value (else one of the layer)
        std::function<float (int padIndex, int layer)> read;
        std::function<void()> act;                           // the user's gesture on it
        juce::String parameterKey = {};                      // what a host automates (none: a tree value)
        bool switchOffFirst = false;                         // a toggle that is on: the user switches it on again
    };

    std::vector<Control> controls()
    {
        std::vector<Control> list;
        const auto layerParameter = [this] (const char* id) { return [this, id] (int p, int l) { return layerValue (p, l, id); }; };
        const auto layerProperty = [this] (const juce::Identifier& key) {
            return [this, key] (int p, int l) { return (float) pad (p).getLayer (l)->getStateTree (false).getProperty (key, 0); }; };
        KnobMainComp* knobs[] = { &page->volumeKnob, &page->panKnob, &page->pitchKnob, &page->lowPassKnob, &page->highPassKnob,
                                  &page->offsetKnob, &page->stretchPitchKnob, &page->envP1Knob, &page->envT1Knob,
                                  &page->envP2Knob, &page->envT2Knob };
        for (int k = 0; k < 11; ++k)
        {
            auto* knob = knobs[k];
            const char* key = knobKeys[k];
            const bool stays = juce::String (key) == "StretchPitch";
            list.push_back ({ key, stays ? toNothing : toLayers, false, layerParameter (key),
                              [this, knob, key] { dragSlider (knob->getKnob(), false, [this, key] { return layerValue (4, 0, key); }); },
                              key });
        }
        list.push_back ({ "Stretch Ratio", toNothing, false, layerParameter ("StretchRatio"),
                          [this] { dragSlider (page->stretchRatio, false, [this] { return layerValue (4, 0, "StretchRatio"); }); },
                          "StretchRatio" });
        list.push_back ({ "Sum Gain", toNothing, true, [this] (int p, int) { return padValue (p, ParamKeys::LayersSumGain); },
                          [this] { dragSlider (page->sumGain, true, [this] { return padValue (4, ParamKeys::LayersSumGain); }); },
                          ParamKeys::LayersSumGain });
        const std::tuple<const char*, juce::Button*, const char*, Target> buttons[] = {
            { "Mute", &page->muteButton, "Mute", toLayers }, { "Solo", &page->soloButton, "Solo", toLayers },
            { "Sample Reverse", &page->reverseButton, "IsReverse", toNothing },
            { "Phase Invert", &page->phaseButton, "IsPhaseInvert", toNothing },
            { "Stretching", &page->stretchButton, "StretchIsOn", toNothing },
            { "Pitch Envelope", &page->pitchEnvelopeButton, "PitchEnvIsOn", toLayers } };
        for (auto [what, button, key, target] : buttons)
            list.push_back ({ what, target, false, layerParameter (key), [this, button = button] { gui->click (*button); }, key,
                              juce::String (key) == "StretchIsOn" || juce::String (key) == "PitchEnvIsOn" });
        list.push_back ({ "Solo by the Return key", toLayers, false, layerParameter ("Solo"),
                          [this] { gui->pressKeyOn (page->soloButton, juce::KeyPress (juce::KeyPress::returnKey)); }, "Solo" });
        list.push_back ({ "Respect Velocity Ranges", toPads, true, [this] (int p, int) { return padValue (p, ParamKeys::VelPlusMode); },
                          [this] { gui->click (page->velocityRespectButton); }, ParamKeys::VelPlusMode });
        list.push_back ({ "Layers Play Mode", toPads, true,
                          [this] (int p, int) { return (float) pad (p).getPadTree().getProperty (StateIds::LayerMode, 0); },
                          [this] { chooseNext (page->layerModeBox); } });
        list.push_back ({ "Stretch Mode", toNothing, false, layerProperty (StateIds::StretchMode),
                          [this] { chooseNext (page->stretchModeBox); } });
        list.push_back ({ "Sound Normalization", toLayers, false, layerProperty (StateIds::NormalizeType),
                          [this] { chooseNext (page->normalizeBox); } });
        list.push_back ({ "Channels Mode", toLayers, false, layerProperty (StateIds::ChannelsMode),
                          [this] { chooseNext (page->channelsModeBox); } });
        return list;
    }

    static constexpr const char* knobKeys[11] = { "Volume", "Pan", "Pitch", "LowPass", "HighPass", "SampleOffset", "StretchPitch",
                                                   "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" };

    // The active value, its selected copy and an unselected one: layers 0, 2, 1 of pad 4, or pads 4, 5, 6.
    std::array<float, 3> readAll (const Control& c)
    {
        return c.onPad ? std::array<float, 3> { c.read (4, 0), c.read (5, 0), c.read (6, 0) }
                       : std::array<float, 3> { c.read (4, 0), c.read (4, 2), c.read (4, 1) };
    }

    void sendCc (int controller, int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        runBlock (blockSize);
        midi.clear();
        processor->midiManager.publishPending();
        gui->pump();
    }
};
}

TEST_F (LayerPageCopyTest, EachControlCopiesToWhatItsListSays)
{
    for (const auto& c : controls())
    {
        SCOPED_TRACE (c.what.toStdString());
        if (c.switchOffFirst)
            pad (4).getLayer (0)->getParameters().getParameter (c.parameterKey)->setValueNotifyingHost (0.0f);
        settle();
        const auto before = readAll (c);
        c.act();
        gui->pump();
        const auto after = readAll (c);
        ASSERT_NE (after[0], before[0]) << "the gesture changed nothing";
        EXPECT_EQ (after[1], c.target == toNothing ? before[1] : after[0]) << "selected";
        EXPECT_EQ (after[2], before[2]) << "unselected";
    }
    // The user's own "Respect Velocity Ranges" brought the velocity view to the front.
    EXPECT_TRUE (page->velocityEditor.isVisible());
}

TEST_F (LayerPageCopyTest, HostAndControllerChangesAreShownNeverCopied)
{
    // Every control with a parameter, changed by the host on the active layer or pad.
    for (const auto& c : controls())
    {
        if (c.parameterKey.isEmpty())
            continue;
        SCOPED_TRACE (("host " + c.what).toStdString());
        settle();
        const auto before = readAll (c);
        auto* parameter = c.onPad ? processor->getMainApvts().getParameter (pad (4).getParamId (c.parameterKey == ParamKeys::LayersSumGain
                                                                                                    ? ParamKeys::LayersSumGain
                                                                                                    : ParamKeys::VelPlusMode))
                                  : pad (4).getLayer (0)->getParameters().getParameter (c.parameterKey);
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.1f : 0.9f);
        gui->pump();
        const auto after = readAll (c);
        EXPECT_NE (after[0], before[0]);
        EXPECT_EQ (after[1], before[1]);
        EXPECT_EQ (after[2], before[2]);
        EXPECT_TRUE (page->waveformEditor.isVisible()) << "the view stays";
    }

    // The toggles of the strip below the layer buttons, learned on a MIDI controller and moved by it.
    const std::pair<SvgButton*, const char*> learned[] = {
        { &page->muteButton, "Mute" }, { &page->soloButton, "Solo" }, { &page->stretchButton, "StretchIsOn" },
        { &page->reverseButton, "IsReverse" }, { &page->phaseButton, "IsPhaseInvert" },
        { &page->pitchEnvelopeButton, "PitchEnvIsOn" }, { &page->velocityRespectButton, nullptr } };
    int cc = 20;
    for (auto [button, key] : learned)
    {
        SCOPED_TRACE (key != nullptr ? key : "VelPlusMode");
        settle();
        const auto read = [&, key = key] (int p, int l) { return key != nullptr ? layerValue (p, l, key) : padValue (p, ParamKeys::VelPlusMode); };
        const bool onPad = key == nullptr;
        button->handleMidiLearnChoice (MidiLearnMenu::learnItemId);
        sendCc (cc, 0);                      // learnt, not applied
        const float active = read (4, 0);
        const float selected = onPad ? read (5, 0) : read (4, 2);
        sendCc (cc, active > 0.5f ? 0 : 127);
        EXPECT_NE (read (4, 0), active) << "the controller reached the active " << (onPad ? "pad" : "layer");
        EXPECT_EQ (onPad ? read (5, 0) : read (4, 2), selected);
        EXPECT_TRUE (page->waveformEditor.isVisible()) << "the view stays";
        ++cc;
    }

    // The velocity view shows a range the active layer gets from elsewhere, set on the message
    // thread or on a host thread, and copies it to no other layer.
    page->showView (1);
    auto& velocityView = page->velocityEditor;
    struct RangeCase { const char* what; const char* id; bool hostThread; float value; };
    const RangeCase rangeCases[] = {
        { "maximum on the message thread", "VelocityMax", false, 0.9f },
        { "minimum on the message thread", "VelocityMin", false, 0.2f },
        { "maximum on a host thread", "VelocityMax", true, 0.8f },
        { "minimum on a host thread", "VelocityMin", true, 0.3f },
    };
    for (const auto& c : rangeCases)
    {
        SCOPED_TRACE (c.what);
        const bool maximum = juce::String (c.id) == "VelocityMax";
        const auto shown = [&] (int layer) { auto& s = velocityView.getRangeSlider (layer);
                                             return (float) (maximum ? s.getMaxValue() : s.getMinValue()); };
        const float selectedBefore = layerValue (4, 2, c.id), otherBefore = layerValue (4, 1, c.id);
        const float selectedShownBefore = shown (2);
        auto& parameter = *pad (4).getLayer (0)->getParameters().getParameter (c.id);
        ASSERT_NE (parameter.getValue(), c.value);
        if (c.hostThread)
            std::thread ([&] { parameter.setValueNotifyingHost (c.value); }).join();
        else
            parameter.setValueNotifyingHost (c.value);
        EXPECT_TRUE (gui->pumpUntil ([&] { return shown (0) == parameter.getValue(); }))
            << "the slider still shows " << shown (0) << " while the layer holds " << parameter.getValue();
        EXPECT_EQ (layerValue (4, 2, c.id), selectedBefore) << "the selected layer";
        EXPECT_EQ (shown (2), selectedShownBefore) << "the selected layer's slider";
        EXPECT_EQ (layerValue (4, 1, c.id), otherBefore) << "the unselected layer";
    }
}

TEST_F (LayerPageCopyTest, ResetIsCtrlClickOrDoubleClickNeverAltClick)
{
    std::vector<std::pair<juce::String, SliderBase*>> sliders;
    for (auto* knob : { &page->volumeKnob, &page->panKnob, &page->pitchKnob, &page->lowPassKnob, &page->highPassKnob,
                        &page->offsetKnob, &page->stretchPitchKnob, &page->envP1Knob, &page->envT1Knob, &page->envP2Knob,
                        &page->envT2Knob })
        sliders.push_back ({ knob->getKnob().getProperties()["controlInfoFunc"].toString(), &knob->getKnob() });
    sliders.push_back ({ "Sum Gain", &page->sumGain });
    sliders.push_back ({ "Stretch Ratio", &page->stretchRatio });
    struct Gesture { const char* what; juce::ModifierKeys mods; bool twice; bool resets; };
    for (auto [name, slider] : sliders)
        for (const auto& g : { Gesture { "CTRL-click", juce::ModifierKeys::ctrlModifier, false, true },
                               Gesture { "ALT-click", juce::ModifierKeys::altModifier, false, false },
                               Gesture { "double-click", {}, true, true } })
        {
            SCOPED_TRACE ((name + " " + g.what).toStdString());
            // The ratio field's first click opens its text for typing (the kit's text slider), so
            // a double-click types; CTRL-click is its reset.
            if (slider == &page->stretchRatio && g.twice)
                continue;
            settle();
            const double reset = slider->getDoubleClickReturnValue();
            double away = slider->proportionOfLengthToValue (0.3);
            if (std::abs (away - reset) < 1e-6)
                away = slider->proportionOfLengthToValue (0.7);
            slider->setValue (away, juce::sendNotificationSync);
            away = slider->getValue();
            // On the thumb: a press elsewhere on "Sum Gain" moves the thumb there.
            const auto at = slider->isHorizontal() ? juce::Point<int> { juce::roundToInt (slider->getPositionOfValue (away)), slider->getHeight() / 2 }
                                                   : slider->getLocalBounds().getCentre();
            if (g.twice)
                gui->doubleClick (*slider, {}, at);
            else
                gui->click (*slider, g.mods, at);
            gui->pump();
            // A press on the thumb may move it by a pixel's worth, never to the reset value.
            EXPECT_NEAR (slider->getValue(), g.resets ? reset : away, g.resets ? 1e-6 : 0.01 * (slider->getMaximum() - slider->getMinimum()));
            if (! g.resets)
                EXPECT_GT (std::abs (slider->getValue() - reset), 1e-3);
        }
}

TEST_F (LayerPageCopyTest, WaveformRulerAuditionRatioAndBeatGestures)
{
    auto& editor = page->waveformEditor;
    auto& overlay = editor.getOverlay();
    auto* sound = pad (4).getActiveLayer()->getLayerSound();
    ASSERT_NE (sound, nullptr);
    auto& model = editor.getModel();
    model.setVisibleRange (model.getTotalRange());
    const double length = model.getTotalRange().getLength();
    sound->setMarkers (0.3 * length, 0.6 * length);
    overlay.reloadMarkers (false);
    gui->pump();

    // ALT + double-click on the ruler zooms to the markers.
    gui->doubleClick (editor.getRuler(), juce::ModifierKeys::altModifier);
    EXPECT_NEAR (model.getVisibleRange().getStart(), 0.3 * length, 1e-6);
    EXPECT_NEAR (model.getVisibleRange().getEnd(), 0.6 * length, 1e-6);
    model.setVisibleRange (model.getTotalRange());
    gui->pump();

    // A click auditions the layer only between the markers: just outside either one plays nothing.
    processor->getPrefTree().setProperty (StateIds::PreviewLayerOnClick, true, nullptr);
    const auto xOf = [&] (double t) { return juce::roundToInt ((t - model.getVisibleRange().getStart()) * overlay.getWidth()
                                                               / model.getVisibleRange().getLength()); };
    const auto silence = [&] { for (int i = 0; i < 200 && runBlock (blockSize).getMagnitude (0, blockSize) > 0.0f; ++i) {} };
    struct Click { const char* what; int x; bool plays; };
    const int endX = xOf (0.6 * length), startX = xOf (0.3 * length);
    for (const auto& c : { Click { "just right of the end", endX + 4, false }, Click { "just left of the start", startX - 4, false },
                           Click { "inside", (startX + endX) / 2, true } })
    {
        SCOPED_TRACE (c.what);
        silence();
        gui->click (overlay, {}, juce::Point<int> { c.x, juce::roundToInt (0.6f * (float) overlay.getHeight()) });
        float peak = 0.0f;
        for (int i = 0; i < 4; ++i)
            peak = juce::jmax (peak, runBlock (blockSize).getMagnitude (0, blockSize));
        EXPECT_EQ (peak > 0.0f, c.plays) << peak;
    }
    processor->getPrefTree().setProperty (StateIds::PreviewLayerOnClick, false, nullptr);

    // The stretch ratio's wheel is a text slider's: the notch scaled by the field's 0.755, and by
    // a tenth of that with SHIFT. One notch up from 1 (X11 reports 50/256) gives the layer about
    // 1.083, with SHIFT about 1.008.
    settle();
    auto& ratio = page->stretchRatio;
    const auto ratioAfterANotch = [&] (juce::ModifierKeys mods)
    {
        ratio.setValue (1.0, juce::sendNotificationSync);
        gui->wheel (ratio, 50.0f / 256.0f, mods);
        return layerValue (4, 0, "StretchRatio");
    };
    const auto* ratioParameter = pad (4).getLayer (0)->getParameters().getParameter ("StretchRatio");
    const auto plainRatio = [&] (float normalised) { return ratioParameter->convertFrom0to1 (normalised); };
    EXPECT_NEAR (plainRatio (ratioAfterANotch ({})), 1.083, 0.002);
    EXPECT_NEAR (plainRatio (ratioAfterANotch (juce::ModifierKeys::shiftModifier)), 1.008, 0.002);
    settle();

    // A left beat arrow below one beat gives the shortest ratio the layer allows, not nothing.
    processor->getAppState().setProperty (StateIds::stateHostBpm, 120.0, nullptr);
    ratio.setValue (1.0, juce::sendNotificationSync);
    settle();
    auto& beats = page->beatNumber;
    ASSERT_LT ((double) beats.value.getValue(), 1.0);
    gui->click (beats, {}, juce::Point<int> { 1, beats.getHeight() / 2 });
    settle();
    EXPECT_NEAR (ratio.getValue(), 0.25, 1e-3);
}

TEST_F (PadLayerTest, MenusHoldTheirListsInOrder)
{
    loadLayers (3, 2);
    const auto texts = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
        return result;
    };
    processor->getPrefTree().setProperty (StateIds::ExternalEditor, "/usr/bin/audacity", nullptr);
    EXPECT_EQ (texts (page->buildLayerMenu()),
               juce::StringArray ({ "Delete", "Duplicate", "---", "Render...", "Render (Replace)...", "---", "Load file in Slicer",
                                    "Show file...", "Edit with audacity" }));

    auto* grid = gui->findByClass<MidiPadsComp>();
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (texts (grid->buildContextMenu (3)),
               juce::StringArray ({ "", "---", "Add sample...", "Reset Pad", "---", "Cut", "Copy", "Paste", "---", "Export Render...",
                                    "Export Render (Replace)...", "---", "Import Pad...", "Export Pad...", "---",
                                    "Voice Mode: Retrigger", "Play Mode: One Shot", "Cut group: -", "Cut by group: -",
                                    "Trigger: None", "---", "Layers Channels", "Layers Normalize", "---", "Mute", "Solo", "Lock" }));
}

// A right-click on the layer waveform opens its menu beside what was clicked: the overlay's own
// menu at the pointer, a node's and a marker's at the node or marker; wholly inside the editor
// and on the screen, growing and shrinking with the editor as its other menus do, at 50, 100
// and 200 %.
TEST_F (PadLayerTest, WaveformMenusOpenBesideTheClickInsideTheEditorAtEverySize)
{
    loadLayers (0, 1);
    processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);   // PAD LAYERS
    std::map<juce::String, int> lineAt100;
    for (const int percent : { 100, 50, 200 })
    {
        gui.reset();
        gui = std::make_unique<GuiDriver> (*processor, juce::Point<int> { 12 * percent, 750 * percent / 100 });
        page = gui->findByClass<PadLayerComp>();
        ASSERT_NE (page, nullptr);
        makeActive (0);
        auto& overlay = page->waveformEditor.getOverlay();
        // The overlay's own menu: "Add Point", a separator, "Init Envelope".
        struct Case { const char* name; juce::Component& clicked; bool atPointer; int lines; };
        const Case cases[] = {
            { "waveform", overlay, true, 3 },
            { "node", overlay.getNode (1), false, GuiDriver::linesOf (overlay.buildNodeMenu (overlay.getNode (1))) },
            { "start marker", overlay.getStartMarker(), false, GuiDriver::linesOf (overlay.buildLearnMenu ("SampleStartMarker")) },
            { "end marker", overlay.getEndMarker(), false, GuiDriver::linesOf (overlay.buildLearnMenu ("SampleEndMarker")) } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (percent) + " %");
            auto& clicked = c.clicked;
            ASSERT_TRUE (clicked.isShowing());
            // The overlay's own menu: in the region, below the flat envelope and its nodes.
            const auto at = c.atPointer ? juce::Point<int> (clicked.getWidth() / 2, 3 * clicked.getHeight() / 4)
                                        : clicked.getLocalBounds().getCentre();
            gui->bringOnScreen (clicked.getScreenBounds());
            gui->rightClick (clicked, {}, at);
            gui->pump (40);
            const auto area = c.atPointer ? juce::Rectangle<int>().withPosition (clicked.localPointToGlobal (at))
                                          : clicked.getScreenBounds();
            EXPECT_TRUE (gui->menuOpenBeside (area, 3));
            if (const auto open = gui->openMenus(); open.size() == 1)
            {
                EXPECT_TRUE (GuiDriver::menuLinesAtScale (*open.front(), c.lines, percent, lineAt100[c.name]));
            }
            juce::PopupMenu::dismissAllActiveMenus();
            gui->pump (40);
        }
    }
}
