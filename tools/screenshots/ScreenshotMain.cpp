// rimbalto_screenshots <output folder> [name prefix]: renders every registered view (or those whose
// names start with the prefix) in both skins at each of its sizes with a generated demo kit
// loaded, with the software renderer and no X display.
#include <cstdlib>
#include <sys/stat.h>

#include "screenshots/ScreenshotRegistry.h"
#include "core/StateIds.h"

// The plugin's own factory function, which JUCE plugin wrappers call too. Declared here so that
// renderView can create the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::vector<ScreenshotView>& registry()
{
    // Built on first use. The registrations are static objects in several files whose construction
    // order is not fixed, so a plain global vector might not exist yet when the first one runs.
    static std::vector<ScreenshotView> views;
    return views;
}

// A few short drum-like sounds: decaying sines and noise, written once per run.
juce::Array<juce::File> writeDemoSamples (const juce::File& folder)
{
    struct Sound { const char* name; double frequency; double noise; double decay; };
    // A frequency of 0 gives a silent tone, leaving just the noise share. Decay is per second: the
    // kick, at 18, is down to about 17 percent after 0.1 seconds.
    const Sound sounds[] { { "Kick", 55.0, 0.05, 18.0 }, { "Snare", 190.0, 0.6, 25.0 }, { "Closed Hat", 0.0, 1.0, 60.0 },
                           { "Open Hat", 0.0, 1.0, 12.0 }, { "Low Tom", 90.0, 0.1, 14.0 }, { "High Tom", 150.0, 0.1, 16.0 },
                           { "Clap", 0.0, 0.9, 30.0 }, { "Rim", 420.0, 0.2, 70.0 } };

    juce::Array<juce::File> files;
    // The fixed seed gives the same noise on every run, so the waveforms in the pictures do not
    // change.
    juce::Random random (7);
    juce::WavAudioFormat wav;
    folder.createDirectory();

    for (const auto& sound : sounds)
    {
        constexpr double rate = 44100.0;
        const int length = 22050;
        juce::AudioBuffer<float> buffer (1, length);
        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / rate;
            // The pitch drops as the sound starts: it begins at three times the frequency and soon
            // settles on it, so the kick goes from 165 Hz to 55 Hz.
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * sound.frequency * t * (1.0 + 2.0 * std::exp (-t * 40.0)));
            const auto noise = random.nextDouble() * 2.0 - 1.0;
            // The tone and noise shares add up to 1, so the mix stays within -1 to 1 and the
            // sample within -0.8 to 0.8.
            buffer.setSample (0, i, (float) (0.8 * std::exp (-t * sound.decay) * ((1.0 - sound.noise) * tone + sound.noise * noise)));
        }

        const auto file = folder.getChildFile (juce::String (sound.name) + ".wav");
        // A JUCE file stream appends to an existing file, so an old one has to go first.
        file.deleteFile();
        if (auto out = std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0)))
            out->writeFromAudioSampleBuffer (buffer, 0, length);
        files.add (file);
    }
    return files;
}

// Runs the message loop in slices of 10 ms while it waits, so work that depends on messages can
// finish. The condition is tested once more at the end, so a success in the last slice still
// counts.
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

// Each picture gets its own processor and editor, so pads and app state changed by one view do not
// reach the next.
bool renderView (const ScreenshotView& view, bool light, int percent, const juce::Array<juce::File>& samples,
                 const juce::File& outputFolder)
{
    std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    if (processor == nullptr)
        return false;

    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    processor->skinManager.setBuiltInSkin (light);

    for (int pad = 0; pad < samples.size(); ++pad)
        processor->loadSaveManager.addLayersToPad (pad, juce::Array<juce::File> { samples[pad] });
    // Waits for the last pad alone and goes on after 5 seconds either way. A view that depends on
    // other pads waits for them itself, as showLayerPage does.
    waitFor ([&] { return processor->padsManager.getPad (samples.size() - 1)->getNumLayers() > 0; }, 5000);
    processor->getAppState().setProperty (StateIds::loadedDrumKitName, "Demo Kit", nullptr);

    const int width = 1200 * percent / 100;
    const int height = 750 * percent / 100;
    // Stored before the editor is created, so an editor that reads its height while opening finds
    // the right one.
    processor->getAppState().setProperty (StateIds::guiSizeHeight, height, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    editor->setSize (width, height);

    ScreenshotContext context { *processor, *editor, width, height, {} };
    auto* component = view.show (context);
    ScreenshotContext::settle (600);   // past the info line's first idle update (500 ms)

    bool ok = false;
    if (component != nullptr && ! component->getLocalBounds().isEmpty())
    {
        const auto image = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
        // The view "widgets" becomes "widgets-dark.png" at 100 percent and "widgets-dark-200.png"
        // at 200.
        const auto name = view.name + (light ? "-light" : "-dark") + (percent == 100 ? juce::String() : "-" + juce::String (percent));
        const auto file = outputFolder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ok = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
        std::printf ("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    }
    else
    {
        std::printf ("FAILED %s: nothing to draw\n", view.name.toRawUTF8());
    }

    // The order matters: owned views use the processor's look-and-feel, and JUCE requires an
    // editor to be deleted before its processor. The short settle lets messages still waiting run
    // before the next render.
    context.ownedViews.clear();
    editor.reset();
    processor->releaseResources();
    processor.reset();
    ScreenshotContext::settle (20);
    return ok;
}
} // namespace

ScreenshotRegistration::ScreenshotRegistration (std::initializer_list<ScreenshotView> views)
{
    for (const auto& view : views)
        registry().push_back (view);
}

const std::vector<ScreenshotView>& ScreenshotRegistration::getViews()
{
    return registry();
}

// Runs the message loop instead of sleeping, so timers and queued updates are handled during the
// wait. Has to be called on the message thread.
void ScreenshotContext::settle (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Returns 0 if every picture was written, 1 if at least one failed, and 2 if no temporary home
// could be made.
int main (int argc, char** argv)
{
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "screenshots"));

    // Default preferences, and the user's own files untouched: a fresh home for this run.
    char homeTemplate[] = "/tmp/rimbalto-screenshots-XXXXXX";
    // mkdtemp fills in the X characters in place, so the template has to be a writable array, and
    // home points into it.
    const char* home = mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    // Done before JUCE starts and before a processor exists, because paths looked up earlier would
    // still lead to the real home.
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    int failures = 0;
    {
        // The block ends JUCE before the temporary home is deleted below.
        juce::ScopedJuceInitialiser_GUI juce;
        outputFolder.createDirectory();
        const auto samples = writeDemoSamples (juce::File (home).getChildFile ("Demo Kit"));

        // Sorts a copy, because the registry's order depends on the order in which the files'
        // static objects were built.
        auto views = ScreenshotRegistration::getViews();
        std::sort (views.begin(), views.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });

        // An optional second argument renders only the views whose names start with it.
        const juce::String onlyViews (argc > 2 ? argv[2] : "");
        // A view with three sizes gives six pictures, three per skin. A failure is counted and the
        // rest still run.
        for (const auto& view : views)
            if (view.name.startsWith (onlyViews))
            for (bool light : { false, true })
                for (int percent : view.sizesPercent)
                    failures += renderView (view, light, percent, samples, outputFolder) ? 0 : 1;
    }

    juce::File (home).deleteRecursively();
    return failures == 0 ? 0 : 1;
}
