// The pad page's effect panels: all of them in a 16-pad layout with their sections on, the
// 32-pad layouts with each chosen effect, the humanize and filter-envelope halves, and the
// equaliser panel on its own with bands, handles and a live spectrum.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/mixer/EQAnalyzerVUComp.h"
#include "gui/mixer/FXSendsComp.h"
#include "core/ParamKeys.h"

namespace
{
void setPadParameter (RimbaltoAudioProcessor& processor, int pad, const char* key, float plainValue)
{
    // The pad turns the key into its own parameter id. JUCE sets parameters in the range 0 to 1,
    // so the plain value is converted; an id with no parameter is passed over.
    if (auto* parameter = processor.getMainApvts().getParameter (processor.padsManager.getPad (pad)->getParamId (key)))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void setBand (EQ4Processor& equaliser, int band, bool active, float hz, float gainDb, float width)
{
    auto set = [&] (const char* key, float plainValue)
    {
        auto* parameter = equaliser.getBandParameter (equaliser.getBand (band)->getParamId (key));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    };
    set (ParamKeys::EqActive, active ? 1.0f : 0.0f);
    set (ParamKeys::EqFreq, hz);
    // The gain is stored as a factor, not in decibels: 6 dB becomes about 2.0 and -8 dB about 0.4.
    set (ParamKeys::EqGain, juce::Decibels::decibelsToGain (gainDb));
    set (ParamKeys::EqWidth, width);
}

// Sections on, a resonant low-pass, three equaliser bands and a spectrum of a chord over noise.
void prepareActivePad (ScreenshotContext& context, int pad)
{
    auto& processor = context.processor;
    processor.getAppState().setProperty (StateIds::guiActivePad, pad, nullptr);
    for (auto* key : { ParamKeys::DistortionIsOn, ParamKeys::FilterIsOn, ParamKeys::CompIsOn, ParamKeys::AmpEnvIsOn,
                       ParamKeys::FilterEnvIsOn, ParamKeys::HumanizeIsOn })
        setPadParameter (processor, pad, key, 1.0f);
    setPadParameter (processor, pad, ParamKeys::FilterCut, 2500.0f);
    setPadParameter (processor, pad, ParamKeys::FilterRes, 0.6f);
    setPadParameter (processor, pad, ParamKeys::CompRatio, 4.0f);
    processor.padsManager.getPad (pad)->getPadTree().setProperty (StateIds::PlayMode, 1, nullptr);

    auto& equaliser = processor.padsManager.getPad (pad)->getEqualiser();
    setBand (equaliser, 0, true, 90.0f, 6.0f, 0.707f);
    setBand (equaliser, 1, true, 420.0f, -8.0f, 1.5f);
    setBand (equaliser, 2, true, 2600.0f, 4.0f, 0.9f);

    auto& analyser = processor.padsManager.getSpectrumAnalyser();
    // A rate that is already set is kept; prepare is called only when there is none.
    if (analyser.getSampleRate() <= 0.0f)
        analyser.prepare (44100.0);
    analyser.setPaused (false);
    juce::AudioBuffer<float> sound (2, 16384);
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    for (int i = 0; i < sound.getNumSamples(); ++i)
    {
        // Noise between -0.02 and 0.02. The five tones of 0.1 each are added to it, so a sample
        // stays within 0.52 and cannot clip.
        float v = 0.02f * (random.nextFloat() * 2.0f - 1.0f);
        for (float hz : { 110.0f, 220.0f, 330.0f, 1760.0f, 5000.0f })
            v += 0.1f * std::sin (juce::MathConstants<float>::twoPi * hz * (float) i / 44100.0f);
        sound.setSample (0, i, v);
        sound.setSample (1, i, v);
    }
    analyser.pushSamples (sound, 0, 2);
    // Waits up to 50 short rounds for the counter to rise above zero, then goes on either way.
    for (int tries = 0; tries < 50 && analyser.getActivityCounter() <= 0; ++tries)
        ScreenshotContext::settle (20);
    // Calls the property's listeners though no value has changed; it comes last, when the bands
    // are set and the sound has been pushed.
    processor.getAppState().sendPropertyChangeMessage (StateIds::guiEqUpdatePlot);
}

// Searches depth first: a child is tested before its own children, and those before its next
// sibling. The parent itself is not tested, and the result is null when nothing below it matches.
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

juce::Component* showPage (ScreenshotContext& context, int layout, int visibleFx, int visibleVH, int visibleEnv)
{
    auto& appState = context.processor.getAppState();
    appState.setProperty (StateIds::guiVisibleFX, visibleFx, nullptr);
    appState.setProperty (StateIds::guiVisibleVH, visibleVH, nullptr);
    appState.setProperty (StateIds::guiVisibleEnvAF, visibleEnv, nullptr);
    appState.setProperty (StateIds::guiActivePadsLayout, layout, nullptr);
    // Layout 5 gets pad 33 as the active pad, the others pad 1.
    prepareActivePad (context, layout == 5 ? 33 : 1);
    if (auto* sends = findChild<FXSendsComp> (context.editor))
        sends->updateSectionIndicators();   // its timer runs only on a visible screen
    ScreenshotContext::settle (200);
    return &context.editor;
}

juce::Component* showEqualiser (ScreenshotContext& context)
{
    context.processor.getAppState().setProperty (StateIds::guiActivePadsLayout, 0, nullptr);
    prepareActivePad (context, 1);
    ScreenshotContext::settle (200);
    auto* panel = findChild<EQAnalyzerVUComp> (context.editor);
    // Without the panel the whole editor is pictured instead.
    if (panel == nullptr)
        return &context.editor;
    // Handles show while the pointer is over the display.
    auto& display = panel->equaliser;
    // A made-up pointer event at (1, 1) with no buttons, clicks or drag. It goes straight to the
    // handler, so the real pointer need not be there.
    const juce::MouseEvent over (juce::Desktop::getInstance().getMainMouseSource(), { 1.0f, 1.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &display, &display, juce::Time::getCurrentTime(), { 1.0f, 1.0f }, juce::Time::getCurrentTime(), 0, false);
    display.mouseEnter (over);
    // Called by hand so that the panel polls its sources before the picture.
    panel->pollSources();
    ScreenshotContext::settle (50);
    return panel;
}
}

// The numbers are layout, effect, VH and envelope, in the order of showPage's parameters: the
// compressor view uses layout 5 with effect 2, and so pad 33. Only the equaliser view gives its
// own list of numbers.
static const ScreenshotRegistration effectPanelViews {
    { "effects-layout16", [] (ScreenshotContext& c) { return showPage (c, 0, 0, 0, 0); } },
    { "effects-layout16-filterenv", [] (ScreenshotContext& c) { return showPage (c, 1, 0, 0, 1); } },
    { "effects-layout32-distortion", [] (ScreenshotContext& c) { return showPage (c, 4, 0, 0, 0); } },
    { "effects-layout32-filter", [] (ScreenshotContext& c) { return showPage (c, 4, 1, 1, 1); } },
    { "effects-layout32-compressor", [] (ScreenshotContext& c) { return showPage (c, 5, 2, 0, 0); } },
    { "effects-layout32-transients", [] (ScreenshotContext& c) { return showPage (c, 5, 3, 1, 0); } },
    { "effects-equaliser", showEqualiser, { 100, 200 } },
};
