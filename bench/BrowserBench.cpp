// The samples browser with a large folder, in the editor's window: 20 000 samples listed, every
// row selected (Ctrl+A), then a rescan (a filter text that keeps every name, as typing does;
// Hide Folders and coming back to the program rescan the same way). The figure is the message
// thread's CPU time from the rescan's start until every row is listed and selected again:
// change messages, selection upkeep and the repaints of the window. It needs an X display
// (`make bench` runs it under xvfb-run). The label names the budget.
#include <benchmark/benchmark.h>
#include <ctime>

#include "bench/BenchWindow.h"
#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/browser/BrowserComp.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace juce
{
// JUCE's Linux message loop step (juce_linux_Messaging.cpp): dispatches one batch of events,
// blocking in poll() until one arrives when asked to wait.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int numSamples = 20000;
constexpr double budgetMs = 50.0;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

using BenchWindow::makeShutdownListFirst;
using BenchWindow::windowManagerAtoms;

struct LargeFolder
{
    LargeFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("browser-bench", "");
        folder.createDirectory();
        // Names are all the scan reads: empty files do.
        for (int i = 0; i < numSamples; ++i)
            folder.getChildFile ("hit " + juce::String (i) + ".wav").create();
    }
    ~LargeFolder()  { folder.deleteRecursively(); }
    juce::File folder;
};

BrowserComp* findPanel (juce::Component& parent)
{
    if (auto* panel = dynamic_cast<BrowserComp*> (&parent))
        return panel;
    for (auto* child : parent.getChildren())
        if (auto* panel = findPanel (*child))
            return panel;
    return nullptr;
}

// Runs the message loop, blocked in poll() between events as a host runs it, until done() holds
// (checked after every batch of events) or ten seconds pass.
void runMessagesUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    juce::Timer::callAfterDelay (10000, [] {});   // wakes the loop at the limit
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace

static void BM_BrowserRescanWithEveryRowSelected (benchmark::State& state)
{
    static const bool listMade = makeShutdownListFirst();
    juce::ignoreUnused (listMade);
    if (windowManagerAtoms() == nullptr)
    {
        state.SkipWithError ("no X display (make bench runs it under xvfb-run)");
        return;
    }
    static juce::ScopedJuceInitialiser_GUI juce;
    static LargeFolder samples;

    std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    auto& app = processor->getAppState();
    app.setProperty (StateIds::guiBrowserSamplesCurrentFolder, samples.folder.getFullPathName(), nullptr);
    app.setProperty (StateIds::guiBrowserActiveTab, 1, nullptr);
    app.setProperty (StateIds::guiBrowserActive, true, nullptr);
    app.setProperty (StateIds::guiSizeHeight, 750, nullptr);
    processor->getPrefTree().setProperty (StateIds::BrowserHideFolders, false, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    editor->setSize (1200, 750);
    editor->setVisible (true);
    editor->addToDesktop (0);

    auto* panel = findPanel (*editor);
    if (panel == nullptr)
    {
        state.SkipWithError ("no browser panel in the editor");
        return;
    }
    auto& tab = *panel->getTabs().getBrowser (1);
    auto& browser = tab.getFileBrowser();
    auto& list = *browser.getDisplayComponent();
    auto& contents = browser.getContents();
    auto everyRowListedAndSelected = [&]
    {
        return ! contents.isStillLoading() && contents.getNumFiles() == numSamples && list.getNumSelectedRows() == numSamples;
    };

    runMessagesUntil ([&] { return ! contents.isStillLoading() && contents.getNumFiles() == numSamples; });
    list.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));   // Ctrl+A
    runMessagesUntil (everyRowListedAndSelected);

    double messageMs = 0.0;
    bool kept = true;
    int round = 0;
    for (auto _ : state)
    {
        const auto cpuStart = threadCpuSeconds();
        browser.setFilterText ((round++ % 2) == 0 ? ".wav" : "hit");   // every name still matches
        runMessagesUntil (everyRowListedAndSelected);
        messageMs = 1000.0 * (threadCpuSeconds() - cpuStart);
        kept = kept && everyRowListedAndSelected();
        state.SetIterationTime (messageMs / 1000.0);
    }
    state.counters["message_thread_ms"] = messageMs;
    state.SetLabel ((juce::String (messageMs, 1) + " ms on the message thread, " + juce::String (numSamples)
                     + " rows selected" + (kept ? "" : " (SELECTION LOST)") + ", budget "
                     + juce::String (budgetMs, 0) + " ms: " + (kept && messageMs < budgetMs ? "met" : "MISSED")).toStdString());

    editor->removeFromDesktop();
    editor.reset();
    processor->releaseResources();
    processor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
BENCHMARK (BM_BrowserRescanWithEveryRowSelected)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
