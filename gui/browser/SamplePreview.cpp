/*
 * Runs the controls for auditioning samples: two toggles, a volume knob and an output choice
 * around a preview player that is handed to the processor. The controls take their state from the
 * preference tree at construction and write user changes back to it. A selected or clicked file
 * goes through previewFile, which has the player either play it or just test it; a missing file
 * fails at once, an unreadable one later through the player's callback. A change of active pad in
 * the app state switches auto load off.
 */
#include "gui/browser/SamplePreview.h"

#include "BinaryData.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlInfo.h"
#include "gui/kit/ControlType.h"

namespace
{
    constexpr double defaultVolume = 0.7;
}

SamplePreview::SamplePreview (RimbaltoAudioProcessor& p, InfoLabel& infoLabel)
    : autoloadButton (p, &infoLabel, "", ControlType::None, BinaryData::AutoLoadIcon_svg, BinaryData::AutoLoadIcon_svgSize),
      autoplayButton (p, &infoLabel, "", ControlType::None, BinaryData::AutoplayIcon_svg, BinaryData::AutoplayIcon_svgSize),
      volumeKnob (p, &infoLabel, "Volume", "", ControlType::None, false),
      outputBox (p.settings.getAppState(), &infoLabel),
      processor (p), appState (p.settings.getAppState()), prefTree (p.settings.getPrefTree()),
      player (p.formatManager)
{
    volumeKnob.setRange (0.0, 1.0, 0.01);
    volumeKnob.textFromValueFunction = [] (double v) { return juce::String (v * 100.0) + "%"; };
    volumeKnob.setDoubleClickReturnValue (true, defaultVolume);
    volumeKnob.setValue ((double) prefTree.getProperty (StateIds::BrowserAutoplayVolume, defaultVolume), juce::dontSendNotification);
    volumeKnob.onValueChange = [this]
    {
        player.setGain ((float) volumeKnob.getValue());
        prefTree.setProperty (StateIds::BrowserAutoplayVolume, volumeKnob.getValue(), nullptr);
    };
    setControlInfo (volumeKnob, "Browser", "Auto preview Volume");
    // The knob was set without notification, so its callback has not run; without this call the
    // player would keep its own starting gain instead of the stored one.
    player.setGain ((float) volumeKnob.getValue());

    setControlInfo (autoloadButton, "Browser", "Sample auto load");
    autoloadButton.setClickingTogglesState (true);
    autoloadButton.setToggleState ((bool) prefTree.getProperty (StateIds::BrowserAutoload, false), juce::dontSendNotification);
    autoloadButton.onClick = [this] { prefTree.setProperty (StateIds::BrowserAutoload, autoloadButton.getToggleState(), nullptr); };

    setControlInfo (autoplayButton, "Browser", "Sample auto preview");
    autoplayButton.setClickingTogglesState (true);
    autoplayButton.setToggleState ((bool) prefTree.getProperty (StateIds::BrowserAutoplay, true), juce::dontSendNotification);
    autoplayButton.onClick = [this]
    {
        prefTree.setProperty (StateIds::BrowserAutoplay, autoplayButton.getToggleState(), nullptr);
        // Switching off silences a running preview at once; switching on starts nothing until the
        // next file is selected or clicked.
        if (! autoplayButton.getToggleState())
            stopPreview();
    };

    setControlInfo (outputBox, "Browser", "Auto preview Output");
    outputBox.addItem ("Master", 1);
    for (int i = 2; i <= RimbaltoAudioProcessor::numHostOutputBuses; ++i)
        outputBox.addItem ("Direct Out " + juce::String (i), i);
    // The stored value is the zero-based index, one less than the item id: 1 selects "Direct Out
    // 2". Out-of-range values are clamped, so 20 becomes 15 and -3 becomes 0.
    outputBox.setSelectedItemIndex (juce::jlimit (0, 15, (int) prefTree.getProperty (StateIds::BrowserOutput, 0)), juce::dontSendNotification);
    outputBox.onChange = [this]
    {
        if (outputBox.getSelectedItemIndex() >= 0)
            prefTree.setProperty (StateIds::BrowserOutput, outputBox.getSelectedItemIndex(), nullptr);
    };
    outputBox.setEnabled (! RimbaltoAudioProcessor::isStandalone());

    for (auto* c : std::initializer_list<juce::Component*> { &autoloadButton, &autoplayButton, &volumeKnob, &outputBox })
        addAndMakeVisible (c);
    // The arrow keys stay with the file list while the toggles are clicked.
    for (auto* b : { &autoloadButton, &autoplayButton })
    {
        b->setWantsKeyboardFocus (false);
        b->setMouseClickGrabsKeyboardFocus (false);
    }

    // Comes on the message thread some time after play or check returned true, and is dropped by
    // the player if a newer request or a stop came in between.
    player.onUnreadable = [this] (const juce::File& file)
    {
        currentFile = juce::File();
        processor.settings.showAlert (file.getFileName() + "\nUnsupported or damaged file!", true);
    };
    processor.setPreviewSource (&player);
    // Read before listening starts, so that the first notification is compared with the real pad.
    activePad = (int) appState.getProperty (StateIds::guiActivePad, 0);
    appState.addListener (this);
}

// The processor is told to drop the player first, because the player is a member and is destroyed
// right after this body.
SamplePreview::~SamplePreview()
{
    appState.removeListener (this);
    processor.clearPreviewSource();
    player.stop();
}

// A folder ends the preview and clears the current file. With audition false the file is just
// remembered, and whatever plays goes on.
void SamplePreview::selectedFileChanged (const juce::File& file, bool audition)
{
    if (file.isDirectory())
    {
        currentFile = juce::File();
        player.stop();
        return;
    }
    currentFile = file;
    if (audition)
        previewFile (file);
}

void SamplePreview::previewFile (const juce::File& file)
{
    // The player opens the file on its own thread, to play it or only to see that it reads.
    const bool autoplay = (bool) prefTree.getProperty (StateIds::BrowserAutoplay, true);
    // False means the path is no existing file. The player then leaves an earlier preview running,
    // hence the explicit stop below. Even check silences the previous preview when it accepts the
    // request.
    if (! (autoplay ? player.play (file) : player.check (file)))
    {
        currentFile = juce::File();
        player.stop();
        processor.settings.showAlert (file.getFileName() + "\nUnsupported or damaged file!", true);
    }
}

// Auditions again without touching currentFile; a click on a folder leaves the preview running.
void SamplePreview::previewClickedFile (const juce::File& file)
{
    if (! file.isDirectory())
        previewFile (file);
}

void SamplePreview::stopPreview()
{
    player.stop();
}

void SamplePreview::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // A ValueTree listener also hears changes in child trees, so the tree is compared as well as
    // the key.
    if (tree == appState && key == StateIds::guiActivePad)
    {
        // Loading into an empty pad announces the same pad again: only another pad counts.
        const int pad = (int) appState.getProperty (key, 0);
        // The exchange stores the new pad and yields the old one: 3 after 3 returns here, 5 after
        // 3 goes on and turns auto load off.
        if (pad == std::exchange (activePad, pad))
            return;
        prefTree.setProperty (StateIds::BrowserAutoload, false, nullptr);
        autoloadButton.setToggleState (false, juce::dontSendNotification);
    }
}

void SamplePreview::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<TLookAndFeel*> (&getLookAndFeel()))
        g.fillAll (lf->getSkin().barBackground);
}

void SamplePreview::resized()
{
    const int m = juce::roundToInt (0.01f * (float) getWidth());
    juce::FlexBox row;
    auto gap = [&] (float flex) { row.items.add (juce::FlexItem().withFlex (flex)); };
    auto item = [&] (juce::Component& c, float flex) { row.items.add (juce::FlexItem (c).withFlex (flex)); };
    gap (0.85f); item (autoloadButton, 0.8f); gap (1.5f); item (autoplayButton, 0.85f); gap (0.25f);
    item (volumeKnob, 1.1f); gap (0.3f); item (outputBox, 2.5f); gap (0.85f);
    // The flex values add up to 9: at a width of 918 the margin is 9, which leaves 900, so one
    // unit is 100 pixels and the output box gets 250.
    row.performLayout (getLocalBounds().reduced (m));
}
