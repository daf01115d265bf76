// The mixer tab while 64 pads play: every 16 ms tick each pad's meter source reports a new
// block, the pad row's poll finds all 64 counters positive and the 64 meters repaint. One
// iteration is one tick (measure, poll, paint the repainted meters with the software renderer);
// "core_share" is that tick's share of one core at 16 ms per tick (budget: 10 %). A full
// repaint of the mixer tab at 1200 × 750 (budget: 8 ms) is measured too. Needs no X display.
#include <benchmark/benchmark.h>
#include <cmath>

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/mixer/MixerViewComp.h"

namespace
{
struct MixerTab
{
    MixerTab()
    {
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        processor->getAppState().setProperty (StateIds::guiActiveBottomTab, 2, nullptr);
        editor.reset (processor->createEditorIfNeeded());
        editor->setSize (1200, 750);
        editor->setVisible (true);   // painted offscreen: strips count as shown through their parents
    }

    ~MixerTab()
    {
        editor.reset();
        processor->releaseResources();
        processor.reset();
    }

    MixerViewComp* findMixer()
    {
        std::function<MixerViewComp* (juce::Component&)> search = [&] (juce::Component& c) -> MixerViewComp*
        {
            if (auto* mixer = dynamic_cast<MixerViewComp*> (&c))
                return mixer;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        return search (*editor);
    }

    std::unique_ptr<RimbaltoAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// JUCE's list of objects deleted at shutdown is a static made on first use; made before the
// initialiser below, it outlives it, so shutting JUCE down at exit never walks a freed list.
// Each benchmark builds and tears down its own instrument while JUCE is still running.
void initialiseJuce()
{
    struct First final : juce::DeletedAtShutdown {};
    static const bool listMade = [] { delete new First(); return true; }();
    juce::ignoreUnused (listMade);
    static juce::ScopedJuceInitialiser_GUI juce;
}
} // namespace

static void BM_MixerTabTickWith64PlayingPads (benchmark::State& state)
{
    initialiseJuce();
    MixerTab tab;
    auto* mixer = tab.findMixer();
    if (mixer == nullptr)
    {
        state.SkipWithError ("no mixer tab");
        return;
    }
    auto& row = mixer->getPadsMixer();
    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 512; ++i)
        for (int ch = 0; ch < 2; ++ch)
            block.setSample (ch, i, 0.5f * std::sin ((float) i * 0.05f));
    std::vector<juce::Image> images;
    for (int i = 0; i < row.getNumStrips(); ++i)
    {
        auto& meter = row.getStrip (i).getMeter();
        images.emplace_back (juce::Image::ARGB, juce::jmax (1, meter.getWidth()), juce::jmax (1, meter.getHeight()), true);
    }

    int repainted = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < row.getNumStrips(); ++i)
            tab.processor->padsManager.getPad (i)->getMeter().measureBlock (block, false, true);
        // What the timer does: count every meter down and repaint the ones that had audio; the
        // repaint itself is done here with the software renderer.
        for (int i = 0; i < row.getNumStrips(); ++i)
        {
            auto& meter = row.getStrip (i).getMeter();
            if (meter.pollRepaint())
            {
                juce::Graphics g (images[(size_t) i]);
                meter.paintEntireComponent (g, true);
                ++repainted;
            }
        }
    }
    state.counters["meters_per_tick"] = benchmark::Counter ((double) repainted / (double) state.iterations());
    state.counters["core_share"] = benchmark::Counter ((double) state.iterations() * 0.016,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_MixerTabTickWith64PlayingPads)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

static void BM_MixerTabFullRepaint (benchmark::State& state)
{
    initialiseJuce();
    MixerTab tab;
    auto* mixer = tab.findMixer();
    if (mixer == nullptr)
    {
        state.SkipWithError ("no mixer tab");
        return;
    }
    juce::Image image (juce::Image::RGB, tab.editor->getWidth(), tab.editor->getHeight(), false);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        tab.editor->paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_MixerTabFullRepaint)->Unit (benchmark::kMillisecond)->MinTime (1.0);

// The tab's own share of that repaint: the mixer view alone.
static void BM_MixerViewRepaint (benchmark::State& state)
{
    initialiseJuce();
    MixerTab tab;
    auto* mixer = tab.findMixer();
    if (mixer == nullptr)
    {
        state.SkipWithError ("no mixer tab");
        return;
    }
    juce::Image image (juce::Image::RGB, mixer->getWidth(), mixer->getHeight(), false);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        mixer->paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_MixerViewRepaint)->Unit (benchmark::kMillisecond)->MinTime (1.0);
