// The editor's drawing cost with a 64-pad kit, software renderer: opening it (construction plus
// the first full paint at 1200 × 750) and a full repaint at 1200 × 750 and 2400 × 1500.
// Budgets: 150 ms to open, 8 ms and 30 ms per full repaint. Needs no X display.
#include <benchmark/benchmark.h>
#include <cmath>

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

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

KitInstrument& instrument()
{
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

    state.SetLabel ((juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight())).toStdString());
}
BENCHMARK (BM_EditorFullRepaint)->Arg (750)->Arg (1500)->Unit (benchmark::kMillisecond)->MinTime (1.0);
