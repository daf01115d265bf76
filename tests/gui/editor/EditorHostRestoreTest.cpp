// A host restoring a project whose samples are missing while the editor is open: the
// kit-loading dialog asks, and a closed editor lets the restore go on without the samples.
#include "gui/editor/EditorTestSupport.h"
#include "gui/editor/LoadKitDialogComp.h"

class EditorHostRestoreTest : public EditorFixture {};

TEST_F (EditorHostRestoreTest, TheOpenDialogAsksAndClosingTheEditorGoesOnWithout)
{
    KitTestFolderForEditor temp;
    auto& manager = processor->loadSaveManager;
    auto* pad = processor->padsManager.getPad (0);

    const auto lost = writeTestWav (temp.folder.getChildFile ("Hat.wav"), { makeSine (900.0, 44100.0, 4000) });
    manager.addLayersToPad (0, juce::Array<juce::File> { lost });
    ASSERT_TRUE (waitFor ([&] { return pad->getNumLayers() == 1; }));
    pad->setPadName ("Hat");
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    ASSERT_TRUE (lost.deleteFile());

    auto& e = openEditor (750);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (waitFor ([&] { return e.getLoadKitDialog() != nullptr
                                    && e.getLoadKitDialog()->getStatusText() == "MISSING AUDIO FILES"; }));
    pumpMessages (100);
    EXPECT_EQ (manager.getLoadingPhase(), (int) LoadSaveManager::missingListed);
    EXPECT_TRUE (e.getLoadKitDialog()->getMissingListText().contains ("Hat.wav"));

    // Nobody is left to answer: the restore ends without the sample, which the state keeps.
    editor.reset();
    ASSERT_TRUE (waitFor ([&] { return ! (bool) appState()[StateIds::stateKitLoading]; }));
    EXPECT_EQ (pad->getNumLayers(), 0);
    EXPECT_EQ (pad->getPadName(), "Hat");
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    const auto state = juce::ValueTree::readFromData (again.getData(), again.getSize());
    const auto layer = state.getChildWithName (StateIds::Pads).getChild (0).getChildWithName (StateIds::Layer);
    EXPECT_EQ (juce::File (layer[StateIds::SampleFileAbsolute].toString()), lost);
}
