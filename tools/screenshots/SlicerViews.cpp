// The slicer tab: empty, with a loop cut at its transients, the same loop on a tempo grid, and
// while the slicer is busy.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/editor/BottomTabsComp.h"
#include "gui/pads/ProgressAnimation.h"
#include "gui/pads/SlicerComp.h"

namespace
{
// Searches depth first, the root itself included, and returns the first match or nullptr. The
// result stays owned by the component tree.
template <typename ComponentType>
ComponentType* findChild (juce::Component& root)
{
    if (auto* found = dynamic_cast<ComponentType*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findChild<ComponentType> (*child))
            return found;
    return nullptr;
}

// A two-bar drum loop at 120 BPM: kicks, snares and hats, so the detector has something to find.
juce::File writeDemoLoop()
{
    const double rate = 44100.0;
    const int length = (int) (4.0 * rate);
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    // The fixed seed repeats the same noise on each run, so the waveform in the pictures doesn't
    // change.
    juce::Random random (7);

    // Adds to the buffer instead of overwriting it, so overlapping hits sum, like the first kick
    // (0 to 0.35 s) and the hat at 0.25 s. The envelope has dropped to exp (-6), about 0.25 %,
    // when a hit ends, so its tail doesn't click. A hit that ran past the buffer would be cut at
    // its end.
    auto hit = [&] (double atSeconds, double seconds, float level, auto&& sample)
    {
        const int start = (int) (atSeconds * rate), count = (int) (seconds * rate);
        for (int i = 0; i < count && start + i < length; ++i)
        {
            const double t = i / rate;
            const float value = level * (float) std::exp (-t * 6.0 / seconds) * sample (t);
            audio.addSample (0, start + i, value);
            audio.addSample (1, start + i, value * 0.9f);
        }
    };
    // The frequency term starts at 130 and sinks towards 50 as the exponential dies away.
    auto kick = [] (double t) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * (50.0 + 80.0 * std::exp (-t * 30.0)) * t); };
    auto noise = [&random] (double) { return random.nextFloat() * 2.0f - 1.0f; };

    for (int beat = 0; beat < 8; ++beat)
    {
        const double at = beat * 0.5;
        if (beat % 2 == 0) hit (at, 0.35, 0.9f, kick);
        else               hit (at, 0.25, 0.6f, noise);
        hit (at + 0.25, 0.06, 0.25f, noise);
    }
    hit (3.75, 0.2, 0.7f, kick);

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Loops").getChildFile ("Demo Loop 120.wav");
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends to it, so the old loop has to go first. The
    // writer is destroyed at the end of the if, which completes the file before its path is
    // returned.
    file.deleteFile();
    juce::WavAudioFormat wav;
    if (auto out = std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0)))
        out->writeFromAudioSampleBuffer (audio, 0, length);
    return file;
}

SlicerComp* showSlicerTab (ScreenshotContext& context)
{
    context.processor.getAppState().setProperty (StateIds::guiActiveBottomTab, 3, nullptr);
    if (auto* tabs = findChild<BottomTabsComp> (context.editor))
        tabs->setCurrentTabIndex (3);
    // Pending updates run before the search for the slicer page. Callers must expect nullptr if
    // there is none.
    ScreenshotContext::settle();
    return findChild<SlicerComp> (context.editor);
}

// Settles before each test, so a job that was just requested can start before the slicer is taken
// for idle. Gives up with false after 400 * 25 ms, about 10 seconds.
bool waitUntilIdle (SlicerProcessor& slicer)
{
    for (int i = 0; i < 400; ++i)
    {
        ScreenshotContext::settle (25);
        if (slicer.getSlicerSound() != nullptr && ! slicer.isBusy() && ! slicer.synth.blocked.load() && ! slicer.resultReady.load())
            return true;
    }
    return false;
}

juce::Component* showLoop (ScreenshotContext& context, int mode, bool busy)
{
    auto& slicer = context.processor.slicerProcessor;
    auto* page = showSlicerTab (context);
    if (page == nullptr)
        return nullptr;

    page->loadLoop (writeDemoLoop());
    waitUntilIdle (slicer);
    if (mode == 1)
    {
        // The beat length is set before the mode, so it is already in place when the grid mode
        // takes effect.
        slicer.sliceTree.setProperty (StateIds::SlicerBeatLengthMod, 2, nullptr);
        slicer.sliceTree.setProperty (StateIds::SlicerMode, 1, nullptr);
        ScreenshotContext::settle (50);
        waitUntilIdle (slicer);
    }

    // Slice 2 selected, as after a click on it.
    if (auto* sound = slicer.getSlicerSound(); sound != nullptr && sound->getNumMarkers() > 3)
    {
        // The index is stored first because selectCurrentSlice() takes no argument.
        sound->currentSlice = 2;
        page->getSliceEditor().selectCurrentSlice();
    }

    // A job lasts only a moment here: the page's timer is held so the picture keeps its animation.
    if (busy)
        if (auto* animation = findChild<ProgressAnimation> (*page))
        {
            // The settle below still runs timers, so the page's own must stop before the animation
            // is shown.
            page->stopTimer();
            animation->setVisible (true);
            animation->toFront (false);
        }

    ScreenshotContext::settle (200);
    return &context.editor;
}
}

static const ScreenshotRegistration slicerViews {
    { "slicer-empty", [] (ScreenshotContext& c) -> juce::Component* { showSlicerTab (c); return &c.editor; } },
    { "slicer-transients", [] (ScreenshotContext& c) { return showLoop (c, 0, false); } },
    { "slicer-grid", [] (ScreenshotContext& c) { return showLoop (c, 1, false); } },
    { "slicer-busy", [] (ScreenshotContext& c) { return showLoop (c, 0, true); } },
};
