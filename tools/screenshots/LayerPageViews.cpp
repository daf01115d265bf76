// The layer tab with a four-layer pad in its three views (waveform with an edited envelope,
// velocity ranges, layer mixer), at 50, 100 and 200 %.
#include "screenshots/ScreenshotRegistry.h"
#include "gui/pads/PadLayerComp.h"

namespace
{
// Searches depth first, starting with the root itself, and returns the first match, or null if the
// tree holds no such page.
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
    // The demo kit loads in the background: its first pads are waited for, then lent to pad 1.
    auto settled = [&pads] (int pad, int layers)
    {
        auto* p = pads.getPad (pad);
        return p->getNumLayers() >= layers && ! p->isBusy (false);
    };
    // At most 500 rounds of 20 ms, about 10 seconds. settle() keeps the message loop running
    // meanwhile. A timeout is not handled here but shows up in the check for four layers below.
    for (int wait = 0; wait < 500 && ! (settled (0, 1) && settled (1, 1) && settled (2, 1) && settled (3, 1)); ++wait)
        ScreenshotContext::settle (20);
    juce::Array<juce::File> files;
    // Pads 1 to 3 give one file each, which makes four layers with the one pad 0 already has. A
    // pad without an active layer is skipped, and pad 0 then stays short of four.
    for (int i = 1; i <= 3; ++i)
        if (auto* layer = pads.getPad (i)->getActiveLayer())
            files.add (juce::File (layer->getStateTree (false).getProperty (StateIds::SampleFileAbsolute).toString()));
    processor.loadSaveManager.addLayersToPad (0, files);
    for (int wait = 0; wait < 500 && ! settled (0, 4); ++wait)
        ScreenshotContext::settle (20);
    if (! settled (0, 4))
        return nullptr;   // reported as a failed view, never drawn half-loaded

    processor.getAppState().setProperty (StateIds::guiActiveBottomTab, 0, nullptr);
    processor.getAppState().setProperty (StateIds::guiActivePad, 0, nullptr);
    auto* pad = pads.getPad (0);
    // Layer numbers start at 0, so getLayer (3) below is the fourth layer and relies on the check
    // above.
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
            // Nodes sit at 30 and 60 percent of the span between the markers: with markers at 0.1
            // and 0.5 seconds they land at 0.22 and 0.34.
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
