// Shared by the tests that walk the real editor's controls: the editor at 1200 × 750 over a
// processor whose pad 0 is active and holds a few short layers (WAVs the test writes), so the
// layer page, its mixer and its velocity view are bound; and moving between pages, tabs and the
// layer page's views as the state a click would set.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>

#include "gui/kit/SliderBase.h"
#include "gui/pads/PadLayerComp.h"
#include "support/GuiDriver.h"
#include "support/ProcessorFixture.h"

class EditorWithLayersFixture : public ProcessorFixture
{
public:
    using Settings = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    // "AppState" settings a click would make (page, tab, panel), then the editor's reaction.
    void show (Settings settings)
    {
        for (const auto& [key, value] : settings)
            processor->getAppState().setProperty (key, value, nullptr);
        gui->pump (40);
    }

    // The layer page's view: 0 waveform, 1 velocity ranges, 2 layer mixer.
    void showLayerView (int view)
    {
        show ({ { StateIds::guiActiveBottomTab, 0 } });
        if (auto* page = gui->findByClass<PadLayerComp>())
            page->showView (view);
        gui->pump();
    }

    PadController& pad0() { return *processor->padsManager.getPad (0); }

    // The first showing slider with these info-line texts, inside a component of class Within.
    template <typename Within = juce::Component>
    SliderBase* findControl (const juce::String& object, const juce::String& function,
                             const std::function<bool (SliderBase&)>& also = {})
    {
        for (auto* slider : gui->findAllByClass<SliderBase>())
        {
            const auto& properties = slider->getProperties();
            if (! slider->isShowing() || properties["controlInfoObject"].toString() != object
                || properties["controlInfoFunc"].toString() != function || (also && ! also (*slider)))
                continue;
            for (auto* parent = slider->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
                if (dynamic_cast<Within*> (parent) != nullptr)
                    return slider;
        }
        return nullptr;
    }

    juce::RangedAudioParameter& padParameter (int pad, const char* key)
    {
        return *processor->getMainApvts().getParameter (processor->padsManager.getPad (pad)->getParamId (key));
    }

    juce::RangedAudioParameter& layerParameter (int layer, const char* key)
    {
        return *pad0().getLayer (layer)->getParameters().getParameter (key);
    }

    std::unique_ptr<GuiDriver> gui;

protected:
    // From SetUp, after the preferences the test wants: opens the editor and loads the layers.
    void openWithLayers (int numLayers)
    {
        auto& prefs = processor->getPrefTree();
        prefs.setProperty (StateIds::HideCursorOnKnobs, false, nullptr);
        prefs.setProperty (StateIds::PreviewLayerOnClick, false, nullptr);
        gui = std::make_unique<GuiDriver> (*processor);

        juce::Array<juce::File> files;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("EditorWithLayers");
        folder.createDirectory();
        for (int i = 0; i < numLayers; ++i)
            files.add (writeTestWav (folder.getChildFile ("layer" + juce::String (i) + ".wav"),
                                     { makeSine (220.0 * (i + 1), 48000.0, 9600) }, 48000.0, 24));
        processor->loadSaveManager.addLayersToPad (0, files);
        auto& pad = pad0();
        ASSERT_TRUE (gui->pumpUntil ([&] { return pad.getNumLayers() == numLayers && ! pad.isBusy (false)
                                                  && ! pad.isLayerBusy (numLayers - 1); }, 8000));
        show ({ { StateIds::guiActivePad, 0 }, { StateIds::guiActivePage, 0 }, { StateIds::guiActiveBottomTab, 0 } });
        processor->getAppState().sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
        gui->pump();
    }

    void TearDown() override
    {
        gui.reset();
        ProcessorFixture::TearDown();
    }
};
