// The equaliser panel of the pad page, software renderer, editor at 1200 × 750: its 16 ms timer
// step with nothing new (idle), a paint of the whole panel with three bands on, and a timer step
// plus the repaint it asks for while the pad's audio keeps the analyser running.
// Needs no X display.
#include <benchmark/benchmark.h>
#include <cmath>

#include "core/RimbaltoAudioProcessor.h"
#include "core/ParamKeys.h"
#include "gui/mixer/EQAnalyzerVUComp.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
struct EqPage
{
    EqPage()
    {
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        processor->getAppState().setProperty (StateIds::guiSizeHeight, 750, nullptr);
        editor.reset (processor->createEditorIfNeeded());
        editor->setSize (1200, 750);
        panel = find (*editor);

        auto& equaliser = processor->padsManager.getPad (0)->getEqualiser();
        for (int band = 0; band < 3; ++band)
            for (auto [key, value] : { std::pair<const char*, float> { ParamKeys::EqActive, 1.0f }, { ParamKeys::EqGain, band == 1 ? 0.5f : 2.0f } })
            {
                auto* parameter = equaliser.getBandParameter (equaliser.getBand (band)->getParamId (key));
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        block.setSize (2, 512);
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.3f * std::sin (0.05f * (float) i) + 0.1f * std::sin (0.7f * (float) i));
    }

    ~EqPage()
    {
        editor.reset();
        processor->releaseResources();
        processor.reset();
    }

    static EQAnalyzerVUComp* find (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<EQAnalyzerVUComp*> (child))
                return found;
            if (auto* deeper = find (*child))
                return deeper;
        }
        return nullptr;
    }

    std::unique_ptr<RimbaltoAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    EQAnalyzerVUComp* panel = nullptr;
    juce::AudioBuffer<float> block;
};

// Built inside main's JUCE scope and destroyed before it ends: JUCE's shutdown must not run
// among the static destructors.
std::unique_ptr<EqPage> instance;

EqPage& page()
{
    if (instance == nullptr)
        instance = std::make_unique<EqPage>();
    return *instance;
}

void paintPanel (EQAnalyzerVUComp& panel, juce::Image& image)
{
    juce::Graphics g (image);
    panel.paintEntireComponent (g, true);
}
} // namespace

static void BM_EqPanelIdleTick (benchmark::State& state)
{
    auto& eq = page();
    auto& analyser = eq.processor->padsManager.getSpectrumAnalyser();
    while (analyser.takeRepaintTick()) {}
    int repaints = 0;
    for (auto _ : state)
        repaints += eq.panel->pollSources() ? 1 : 0;
    state.counters["repaints"] = repaints;
}
BENCHMARK (BM_EqPanelIdleTick);

static void BM_EqPanelFullPaint (benchmark::State& state)
{
    auto& eq = page();
    juce::Image image (juce::Image::RGB, eq.panel->getWidth(), eq.panel->getHeight(), false);
    for (auto _ : state)
        paintPanel (*eq.panel, image);
    state.SetLabel ((juce::String (eq.panel->getWidth()) + " x " + juce::String (eq.panel->getHeight())).toStdString());
}
BENCHMARK (BM_EqPanelFullPaint)->Unit (benchmark::kMicrosecond);

// One 16 ms tick while the pad plays: the audio of that tick (about 1.5 blocks of 512 at 48 kHz)
// goes to the analyser, and the tick repaints the panel when the analyser has news.
static void BM_EqPanelTickWithAnalyserRunning (benchmark::State& state)
{
    auto& eq = page();
    auto& analyser = eq.processor->padsManager.getSpectrumAnalyser();
    analyser.setPaused (false);
    juce::Image image (juce::Image::RGB, eq.panel->getWidth(), eq.panel->getHeight(), false);
    int repaints = 0;
    for (auto _ : state)
    {
        analyser.pushSamples (eq.block, 0, 2);
        analyser.pushSamples (eq.block, 0, 2);
        if (eq.panel->pollSources())
        {
            paintPanel (*eq.panel, image);
            ++repaints;
        }
    }
    state.counters["repaints"] = repaints;
}
BENCHMARK (BM_EqPanelTickWithAnalyserRunning)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instance.reset();
    return 0;
}
