// The editor's cost with a 64-pad kit: opening it (construction plus the first full paint at
// 1200 × 750, software renderer) and a full repaint at 1200 × 750 and 2400 × 1500 (these need no
// X display); and, with the editor in a window, the message thread's share of one core over a
// fixed wall time while nothing moves, and while 64 pads play and the meters move (these need an
// X display: `make bench` runs under xvfb-run). The same for the sequencer page and the PAD SEQ
// tab: their full repaint, and their 30 ms play-position tick while a pattern plays. And the
// editor at its largest in a host that scales it by 2, 64 pads playing: how long the host's
// drains of the message queue hold its loop, and what a frame costs. Each result's label names
// its budget.
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "bench/BenchWindow.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/SharedTicker.h"
#include "core/StateIds.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "gui/sequencer/PadSeqComp.h"
#include "gui/sequencer/SequencerPage.h"
#include "midi/SequencerProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
// JUCE's Linux message loop step (juce_linux_Messaging.cpp): dispatches one batch of events,
// blocking in poll() until one arrives when asked to wait.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
struct KitInstrument
{
    KitInstrument()
    {
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);

        // Every pad holds a short decaying tone, as a full kit does.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editor-bench", "");
        folder.createDirectory();
        juce::WavAudioFormat wav;
        for (int pad = 0; pad < 64; ++pad)
        {
            juce::AudioBuffer<float> buffer (1, 4410);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (0, i, 0.5f * std::exp (-(float) i / 800.0f) * std::sin ((float) i * 0.02f * (float) (pad + 1)));
            const auto file = folder.getChildFile ("pad" + juce::String (pad) + ".wav");
            if (auto out = std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0)))
                out->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            processor->loadSaveManager.addLayersToPad (pad, juce::Array<juce::File> { file });
        }

        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (processor->padsManager.getPad (63)->getNumLayers() == 0 && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        processor->getAppState().setProperty (StateIds::loadedDrumKitName, "Bench Kit", nullptr);
    }

    ~KitInstrument()
    {
        processor->releaseResources();
        processor.reset();
        folder.deleteRecursively();
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (int height)
    {
        processor->getAppState().setProperty (StateIds::guiSizeHeight, height, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        editor->setSize (height * 1200 / 750, height);
        return editor;
    }

    std::unique_ptr<RimbaltoAudioProcessor> processor;
    juce::File folder;
};

using BenchWindow::makeShutdownListFirst;
using BenchWindow::windowManagerAtoms;

KitInstrument& instrument()
{
    static const bool listMade = makeShutdownListFirst();
    juce::ignoreUnused (listMade);
    // JUCE reads the window-manager atoms when it first opens the display: they must exist by then.
    windowManagerAtoms();
    static juce::ScopedJuceInitialiser_GUI juce;
    static KitInstrument kit;
    return kit;
}

void paintAll (juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}
} // namespace

static void BM_EditorOpenAndFirstPaint (benchmark::State& state)
{
    auto& kit = instrument();
    juce::Image image (juce::Image::RGB, 1200, 750, false);

    for (auto _ : state)
    {
        auto editor = kit.openEditor (750);
        paintAll (*editor, image);
        state.PauseTiming();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
    state.SetLabel ("budget 150 ms");
}
BENCHMARK (BM_EditorOpenAndFirstPaint)->Unit (benchmark::kMillisecond)->MinTime (1.0);

static void BM_EditorFullRepaint (benchmark::State& state)
{
    auto& kit = instrument();
    const auto height = (int) state.range (0);
    auto editor = kit.openEditor (height);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    juce::Image image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);

    for (auto _ : state)
        paintAll (*editor, image);

    state.SetLabel ((juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight())
                     + (height > 750 ? ", budget 30 ms" : ", budget 8 ms")).toStdString());
}
BENCHMARK (BM_EditorFullRepaint)->Arg (750)->Arg (1500)->Unit (benchmark::kMillisecond)->MinTime (1.0);

namespace
{
// The times this thread has gone to sleep and been woken (Linux); each costs the kernel's
// switching on top of whatever the wake-up does.
long threadWakeUps()
{
    const auto status = juce::File ("/proc/thread-self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false);
    return line.upToFirstOccurrenceOf ("\n", false, false).trim().getLargeIntValue();
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Blocks in real time on a thread of their own, as a host plays them; with `playing`, every
// note is struck again each 100 ms, so all 64 pads sound and their meters move.
class RealtimeAudio
{
public:
    RealtimeAudio (RimbaltoAudioProcessor& p, bool playing) : processor (p), buffer (p.getTotalNumOutputChannels(), 512)
    {
        midi.ensureSize (8192);
        thread = std::thread ([this, playing]
        {
            auto next = std::chrono::steady_clock::now();
            for (int block = 0; ! stop; ++block)
            {
                midi.clear();
                if (playing && block % 9 == 0)
                    for (int note = 0; note < 128; ++note)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 512);
                buffer.clear();
                processor.processBlock (buffer, midi);
                next += std::chrono::microseconds (512 * 1000000 / 48000);
                std::this_thread::sleep_until (next);
            }
        });
    }

    ~RealtimeAudio()
    {
        stop = true;
        thread.join();
    }

private:
    RimbaltoAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Runs the message loop for a wall time as a host or the standalone app runs it: blocked in poll()
// until an event arrives. (runDispatchLoopUntil wakes every millisecond to poll on Linux, a cost
// of the harness that would swamp the instrument's own in these figures.) Never inlined, so a
// profiler can collect just this window (valgrind --tool=callgrind --separate-threads=yes
// --toggle-collect='*runBlockingMessageLoop*').
[[gnu::noinline]] void runBlockingMessageLoop (int wallMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) wallMs;
    juce::Timer::callAfterDelay (wallMs, [] {});   // wakes the loop when the window ends
    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// The message thread's CPU time over a fixed wall time with the editor in a window, as a share of
// one core. Arguments: whether 64 pads play, and the bottom tab shown (0 pad layers, 2 mixer;
// -1: no editor at all, the instrument's own message-thread work, for comparison).
void messageThreadShare (benchmark::State& state, double budgetPercent)
{
    if (windowManagerAtoms() == nullptr)
    {
        state.SkipWithError ("no X display (make bench runs it under xvfb-run)");
        return;
    }
    auto& kit = instrument();
    const bool playing = state.range (0) != 0;
    kit.processor->getAppState().setProperty (StateIds::guiActivePage, 0, nullptr);
    kit.processor->getAppState().setProperty (StateIds::guiActiveBottomTab, (int) state.range (1), nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (state.range (1) >= 0)
    {
        editor = kit.openEditor (750);
        editor->setVisible (true);
        editor->addToDesktop (0);
    }
    RealtimeAudio audio (*kit.processor, playing);
    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (1000);   // first paint, loads and meters settle

    const int wallMs = 3000;
    double share = 0.0, wakeUpsPerSecond = 0.0;
    for (auto _ : state)
    {
        const auto wakeUpsStart = threadWakeUps();
        const auto cpuStart = threadCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        runBlockingMessageLoop (wallMs);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        share = 100.0 * (threadCpuSeconds() - cpuStart) / wall;
        wakeUpsPerSecond = (double) (threadWakeUps() - wakeUpsStart) / wall;
        state.SetIterationTime (wall);
    }
    state.counters["core_percent"] = share;
    state.counters["wakeups_per_s"] = wakeUpsPerSecond;
    state.SetLabel ((juce::String (share, 2) + " % of one core"
                     + (editor != nullptr ? ", budget " + juce::String (budgetPercent, 0) + " %" : juce::String (", no editor: the baseline"))).toStdString());
    if (editor != nullptr)
        editor->removeFromDesktop();
    editor.reset();
    messages->runDispatchLoopUntil (50);
}
} // namespace

static void BM_EditorIdleMessageThread (benchmark::State& state)   { messageThreadShare (state, 1.0); }
BENCHMARK (BM_EditorIdleMessageThread)->Args ({ 0, -1 })->Args ({ 0, 0 })->Args ({ 0, 2 })->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_EditorPlaying64PadsMessageThread (benchmark::State& state)   { messageThreadShare (state, 10.0); }
BENCHMARK (BM_EditorPlaying64PadsMessageThread)->Args ({ 1, -1 })->Args ({ 1, 0 })->Args ({ 1, 2 })->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

//==============================================================================
// The sequencer editor: the full page and the PAD SEQ tab with every row of the pattern full of
// notes, their full repaint at both sizes, and the cost of their 30 ms play-position tick while
// the pattern plays (the tick plus the repaint of what it changed, painted at once by the
// window's peer; it needs an X display). A tick on an unchanged step is measured beside it.
namespace
{
enum SequencerView { sequencerPageView = 0, padSeqTabView = 1 };

// Every row holds notes on every other step of the pattern, with values in every lane, so the
// grid draws a full pattern; the sequencer plays it on its own clock at 174 BPM.
void fillPattern (RimbaltoAudioProcessor& processor)
{
    auto& sequencer = *processor.midiManager.getSequencer();
    auto& store = sequencer.getPatternStore();
    const int pattern = juce::jlimit (0, 15, (int) processor.getAppState().getProperty (StateIds::guiActivePattern, 0));
    for (int row = 0; row < 64; ++row)
        for (int step = 0; step < store.getPatternLength (pattern); step += 2)
        {
            store.setVelocity (row, step, 40 + (row + step) % 87, pattern);
            store.setPan (row, step, (row % 9) - 4, pattern);
        }
    sequencer.commitPatternEdit (true, -1);
}

void setSequencerParameter (RimbaltoAudioProcessor& processor, const char* id, float plainValue)
{
    if (auto* p = processor.midiManager.getSequencer()->getSequencerApvts().getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

struct SequencerViewRig
{
    SequencerViewRig (int view, int height) : kit (instrument())
    {
        auto& app = kit.processor->getAppState();
        previousPage = app.getProperty (StateIds::guiActivePage, 0);
        previousTab = app.getProperty (StateIds::guiActiveBottomTab, 0);
        app.setProperty (StateIds::guiActivePage, view == sequencerPageView ? 1 : 0, nullptr);
        app.setProperty (StateIds::guiActiveBottomTab, 1, nullptr);
        fillPattern (*kit.processor);
        editor = kit.openEditor (height);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        if (auto* frame = dynamic_cast<RimbaltoAudioProcessorEditor*> (editor.get()))
        {
            if (view == sequencerPageView)
                page = &frame->getSequencerPage();
            else
                tab = dynamic_cast<PadSeqComp*> (frame->getEditorPage().bottomTabs.getTabContentComponent (1));
        }
    }

    ~SequencerViewRig()
    {
        setSequencerParameter (*kit.processor, "SeqPlayManual", 0.0f);
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
        auto& app = kit.processor->getAppState();
        app.setProperty (StateIds::guiActivePage, previousPage, nullptr);
        app.setProperty (StateIds::guiActiveBottomTab, previousTab, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    juce::Component* view() const    { return page != nullptr ? (juce::Component*) page : (juce::Component*) tab; }

    void pollPlayPosition()
    {
        if (page != nullptr)
            page->pollPlayPosition();
        else
            tab->pollPlayPosition();
    }

    KitInstrument& kit;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    SequencerPage* page = nullptr;
    PadSeqComp* tab = nullptr;
    juce::var previousPage, previousTab;
};

juce::String viewName (int view)   { return view == sequencerPageView ? "sequencer page" : "PAD SEQ tab"; }
} // namespace

// args: view (0 the page, 1 the PAD SEQ tab), editor height
static void BM_SequencerViewFullRepaint (benchmark::State& state)
{
    const int view = (int) state.range (0), height = (int) state.range (1);
    SequencerViewRig rig (view, height);
    if (rig.view() == nullptr || ! rig.view()->isVisible())
    {
        state.SkipWithError ("the view is not shown");
        return;
    }
    juce::Image image (juce::Image::RGB, rig.editor->getWidth(), rig.editor->getHeight(), false);

    for (auto _ : state)
        paintAll (*rig.editor, image);

    state.SetLabel ((viewName (view) + ", " + juce::String (rig.editor->getWidth()) + " x " + juce::String (rig.editor->getHeight())
                     + (height > 750 ? ", budget 30 ms" : ", budget 8 ms")).toStdString());
}
BENCHMARK (BM_SequencerViewFullRepaint)->Args ({ 0, 750 })->Args ({ 0, 1500 })->Args ({ 1, 750 })->Args ({ 1, 1500 })
    ->Unit (benchmark::kMillisecond)->MinTime (1.0);

// args: view, whether the step moves between ticks (1) or stays (0). One iteration is one tick;
// the audio that moves the pattern on is rendered outside the timing.
static void BM_SequencerPlayPositionTick (benchmark::State& state)
{
    if (windowManagerAtoms() == nullptr)
    {
        state.SkipWithError ("no X display (make bench runs it under xvfb-run)");
        return;
    }
    const int view = (int) state.range (0);
    const bool moving = state.range (1) != 0;
    SequencerViewRig rig (view, 750);
    if (rig.view() == nullptr)
    {
        state.SkipWithError ("no view");
        return;
    }
    rig.editor->setVisible (true);
    rig.editor->addToDesktop (0);
    auto* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil (300);   // mapped and painted once
    auto* peer = rig.editor->getPeer();
    auto& processor = *rig.kit.processor;
    auto& sequencer = *processor.midiManager.getSequencer();
    setSequencerParameter (processor, "SeqSync", 0.0f);
    setSequencerParameter (processor, "SeqBpmManual", 174.0f);
    setSequencerParameter (processor, "SeqPlayManual", 1.0f);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    const auto renderUntilTheStepMoves = [&]
    {
        const int step = sequencer.getGuiStep();
        for (int block = 0; block < 64 && (sequencer.getGuiStep() == step || ! sequencer.isPlaying()); ++block)
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
        }
    };
    renderUntilTheStepMoves();
    rig.pollPlayPosition();
    peer->performAnyPendingRepaintsNow();
    if (! sequencer.isPlaying() || ! rig.view()->isShowing())
    {
        state.SkipWithError ("the pattern does not play or the view is not shown");
        return;
    }

    double tickSeconds = 0.0;
    for (auto _ : state)
    {
        if (moving)
        {
            state.PauseTiming();
            renderUntilTheStepMoves();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        rig.pollPlayPosition();
        peer->performAnyPendingRepaintsNow();
        tickSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    // Wall time, so the X server's share of putting the repainted pixels up counts too.
    const double percent = 100.0 * tickSeconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations()) / 0.030;
    state.counters["core_percent"] = percent;
    state.SetLabel ((viewName (view) + (moving ? ", step moves every tick: " : ", step unchanged: ")
                     + juce::String (percent, 2) + " % of one core at one tick per 30 ms"
                     + ", budget 10 % while playing, 1 % idle").toStdString());
}
BENCHMARK (BM_SequencerPlayPositionTick)->Args ({ 0, 1 })->Args ({ 0, 0 })->Args ({ 1, 1 })->Args ({ 1, 0 })
    ->Unit (benchmark::kMicrosecond)->MinTime (1.0);

namespace
{
// The editor at its largest inside a host whose scale is 2 (4800 × 3000 pixels) while 64 pads
// play: a host's turn drains the plug-in's message queue until it is empty, as JUCE's VST2
// wrapper does on every idle call and its VST3 wrapper on every run-loop callback, then does its
// own work. What counts is how long a drain holds the host's loop, and what a frame costs the
// message thread (the shared tick's gap after a frame).
void hostDrainAtTheLargestSize (benchmark::State& state)
{
    if (windowManagerAtoms() == nullptr)
    {
        state.SkipWithError ("no X display (make bench runs it under xvfb-run)");
        return;
    }
    auto& kit = instrument();
    kit.processor->getAppState().setProperty (StateIds::guiActivePage, 0, nullptr);
    kit.processor->getAppState().setProperty (StateIds::guiActiveBottomTab, (int) state.range (0), nullptr);
    auto editor = kit.openEditor (RimbaltoAudioProcessorEditor::maxHeight);
    editor->setScaleFactor (2.0f);
    editor->setVisible (true);
    editor->addToDesktop (0);
    RealtimeAudio audio (*kit.processor, true);
    juce::SharedResourcePointer<SharedTicker> ticker;

    const auto drain = []
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::dispatchNextMessageOnSystemQueue (true)
               && juce::Time::getMillisecondCounterHiRes() - start < 60000.0) {}
        return juce::Time::getMillisecondCounterHiRes() - start;
    };
    for (const auto end = juce::Time::getMillisecondCounter() + 2000; juce::Time::getMillisecondCounter() < end;)
    {
        drain();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    double longestDrain = 0.0, drained = 0.0, largestGap = 0.0;
    int turns = 0;
    for (auto _ : state)
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - wallStart < 5000.0)
        {
            const auto held = drain();
            longestDrain = std::max (longestDrain, held);
            drained += held;
            ++turns;
            largestGap = std::max (largestGap, ticker->getFrameGapMs());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));   // the host's own work
        }
        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0);
    }
    state.counters["longest_drain_ms"] = longestDrain;
    state.counters["mean_drain_ms"] = drained / juce::jmax (1, turns);
    state.counters["slowest_frame_ms"] = largestGap;
    state.SetLabel ((juce::String (editor->getScreenBounds().getWidth()) + " x " + juce::String (editor->getScreenBounds().getHeight())
                     + " px: a drain returned within " + juce::String (longestDrain, 0) + " ms; frames up to "
                     + juce::String (largestGap, 0) + " ms; budget: every drain returns").toStdString());
    editor->removeFromDesktop();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

static void BM_EditorLargestWindowHostDrain (benchmark::State& state)   { hostDrainAtTheLargestSize (state); }
BENCHMARK (BM_EditorLargestWindowHostDrain)->Arg (0)->Arg (2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
