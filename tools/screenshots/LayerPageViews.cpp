// The layer tab with a four-layer pad in its three views (waveform with an edited envelope,
// velocity ranges, layer mixer), at 50, 100 and 200 %.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/pads/PadLayerComp.h"

namespace
{
PadLayerComp* findPage (juce::Component& root)
{
    if (auto* page = dynamic_cast<PadLayerComp*> (&root))
        return page;
    for (auto* child : root.getChildren())
        if (auto* page = findPage (*child))
            return page;
    return nullptr;
}

juce::Component* showLayerPage (ScreenshotContext& context, int view)
{
    auto& processor = context.processor;
    auto& pads = processor.padsManager;
    juce::Array<juce::File> files;
    for (int i = 1; i <= 3; ++i)
        if (auto* layer = pads.getPad (i)->getActiveLayer())
            files.add (juce::File (layer->getStateTree (false).getProperty (StateIds::SampleFileAbsolute).toString()));
    processor.loadSaveManager.addLayersToPad (0, files);
    for (int wait = 0; wait < 200 && (pads.getPad (0)->getNumLayers() < 4 || pads.getPad (0)->isBusy (false)); ++wait)
        ScreenshotContext::settle (20);

    processor.getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
    processor.getAppState().setProperty (StateIds::guiActivePad, 0, nullptr);
    auto* pad = pads.getPad (0);
    pad->setActiveLayer (1, false);
    pad->selectedLayers.setBit (1);
    pad->selectedLayers.setBit (2);
    pad->getLayer (3)->getParameters().getParameter ("Mute")->setValueNotifyingHost (1.0f);
    processor.getAppState().sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
    ScreenshotContext::settle (200);

    if (auto* page = findPage (context.editor))
    {
        page->attachToActiveLayer();
        auto& overlay = page->waveformEditor.getOverlay();
        if (auto* sound = pad->getActiveLayer()->getLayerSound())
        {
            const auto [start, end] = sound->getMarkersSeconds();
            overlay.addNodeAt (start + 0.3 * (end - start), 0.45f);
            overlay.addNodeAt (start + 0.6 * (end - start), 0.8f);
        }
        page->velocityEditor.fallBy (1);
        page->showView (view);
    }
    ScreenshotContext::settle (200);
    return &context.editor;
}
}

static const ScreenshotRegistration layerPageViews {
    { "layers-waveform", [] (ScreenshotContext& c) { return showLayerPage (c, 0); }, { 50, 100, 200 } },
    { "layers-velocity", [] (ScreenshotContext& c) { return showLayerPage (c, 1); }, { 50, 100, 200 } },
    { "layers-mixer", [] (ScreenshotContext& c) { return showLayerPage (c, 2); }, { 50, 100, 200 } },
};
