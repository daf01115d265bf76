// The browser panel's two tabs over a folder of samples, kits, patterns and sub-folders, with
// favourites and the information strips shown.
#include "screenshots/ScreenshotRegistry.h"

#include "gui/browser/BrowserComp.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"

namespace
{
    // Deletes what an earlier call left and builds the folder anew, so each view starts from the
    // same files.
    juce::File makeBrowserFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Rimbalto2 Browser Demo");
        folder.deleteRecursively();
        for (auto sub : { "Kicks", "Loops", "Snares" })
            folder.getChildFile (sub).createDirectory();
        juce::WavAudioFormat wav;
        int index = 0;
        for (auto name : { "Kick 1.wav", "Kick 2.wav", "Kick 10.wav", "Snare Tight.wav", "Hat Open.wav", "Clap.wav", "Rim.aif" })
        {
            auto file = folder.getChildFile (name);
            // The writer takes over the stream and deletes it at the end of the round, which
            // completes the file. Even positions get two channels and odd ones one: Kick 1.wav is
            // stereo, Kick 2.wav mono.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                                    index % 2 == 0 ? 2u : 1u, 24, {}, 0));
            if (writer != nullptr)
            {
                // Each file is 4410 samples, a tenth of a second, longer than the one before: 0.5
                // s for the first, 1.1 s for the seventh.
                juce::AudioBuffer<float> buffer (writer->getNumChannels(), 22050 + 4410 * index);
                // A sine of about 351 Hz (0.05 radians a sample) whose envelope starts at 0.5 and
                // shrinks to about 37 % with every 8000 samples.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin ((float) i * 0.05f) * std::exp (-(float) i / 8000.0f));
                writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            }
            ++index;
        }
        for (auto name : { "Studio Kit.pulsekit", "Old Kit.pulsek", "Groove A.pulsepat", "Groove Bank.pulsebank", "Snare Pad.pulsepad", "readme.txt" })
            folder.getChildFile (name).replaceWithText ("demo");
        return folder;
    }

    // The tab of the type with the named file selected (its information strip shows it).
    juce::Component* showBrowserTab (ScreenshotContext& context, int type, const char* selectedName)
    {
        auto* editor = dynamic_cast<RimbaltoAudioProcessorEditor*> (&context.editor);
        if (editor == nullptr)
            return &context.editor;
        const auto folder = makeBrowserFolder();
        context.processor.getPrefTree().setProperty (StateIds::BrowserInfo, true, nullptr);
        context.processor.getAppState().setProperty (StateIds::guiBrowserActive, true, nullptr);
        auto& tabs = editor->getBrowser().getTabs();
        tabs.setCurrentTabIndex (type);
        auto* tab = tabs.getBrowser (type);
        for (auto sub : { "Kicks", "Loops" })
            tab->addFavourite (folder.getChildFile (sub));
        // Renames the last button only when there are at least two, so that one favourite keeps
        // its own name.
        if (tab->getFavouriteButtons().size() > 1)
            tab->renameFavourite ("My Loops", *tab->getFavouriteButtons().getLast());
        tab->getFileBrowser().setRoot (folder);
        // Waits in up to 20 short rounds for the folder listing, then goes on even if it is still
        // loading.
        for (int i = 0; i < 20 && tab->getFileBrowser().getContents().isStillLoading(); ++i)
            ScreenshotContext::settle (20);
        ScreenshotContext::settle();
        auto selected = folder.getChildFile (selectedName);
        tab->getFileBrowser().getDisplayComponent()->setSelectedFile (selected);
        // Comes after the selection, so a preview that selecting the file may have begun does not
        // run on.
        if (auto* preview = tab->getPreview())
            preview->stopPreview();
        ScreenshotContext::settle();
        return &context.editor;
    }
}

// Building this object as the program starts registers the views. Each lambda fixes the tab index
// and file name, since a view function is given only the context.
static const ScreenshotRegistration browserViews {
    { "browser-kits", [] (ScreenshotContext& c) { return showBrowserTab (c, 0, "Studio Kit.pulsekit"); } },
    { "browser-kits-imported", [] (ScreenshotContext& c) { return showBrowserTab (c, 0, "Old Kit.pulsek"); } },
    { "browser-kits-pattern", [] (ScreenshotContext& c) { return showBrowserTab (c, 0, "Groove A.pulsepat"); } },
    { "browser-kits-bank", [] (ScreenshotContext& c) { return showBrowserTab (c, 0, "Groove Bank.pulsebank"); } },
    { "browser-samples", [] (ScreenshotContext& c) { return showBrowserTab (c, 1, "Kick 1.wav"); } },
};
