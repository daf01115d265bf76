// Shared pieces of the kit, pad and search tests: a temporary folder, generated samples, a
// load-save manager over the real processor whose pads are an in-memory stand-in (so layers
// and their samples can be checked without decoding into voices), and waiting for a load.
#pragma once

#include <array>
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "files/LoadSaveManager.h"
#include "files/KitFileProcessorEngine.h"
#include "files/KitFileWriter.h"
#include "files/LoadedSound.h"

// Makes its folder on construction and deletes it with everything in it on destruction. Hand it on
// by reference: a copy would delete the same folder when it goes, while the original still uses
// it.
struct KitTestFolder
{
    // A random 64-bit name keeps test processes that run side by side, and folders left by an
    // aborted run, apart.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kitfiles-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    KitTestFolder()  { folder.createDirectory(); }
    ~KitTestFolder() { folder.deleteRecursively(); }
    // Only builds a path. Neither the file nor its parent folders are created, so a nested path
    // such as "kits/a.sfz" needs its parent made before text can be written there.
    juce::File operator[] (const juce::String& path) const { return folder.getChildFile (path); }
};

// A short mono WAV whose content depends on frequency, so two of them differ by MD5.
inline juce::File writeSample (const juce::File& file, double frequency, int numSamples = 441)
{
    // The default 441 frames at 44100 Hz last 10 ms, so a 100 Hz sine fits in exactly once and a
    // 300 Hz one three times.
    return writeTestWav (file, { makeSine (frequency, 44100.0, numSamples) }, 44100.0, 16);
}

// Pads kept as trees: a layer is a "Layer" child naming its sample; applying a loaded pad keeps
// the layers that got a decoded sound and takes those sounds, as the real pads do.
class FakePadsEngine : public KitFileProcessorEngine
{
public:
    explicit FakePadsEngine (RimbaltoAudioProcessor& p) : KitFileProcessorEngine (p)
    {
        for (int i = 0; i < numPads; ++i)
            pads[(size_t) i] = makePad (i);
    }

    // Static, so that a test can put a single pad back to its fresh state. The name counts from
    // one: index 0 gives "Pad 1". A fresh pad has no layers and no layer index.
    static juce::ValueTree makePad (int index)
    {
        juce::ValueTree pad (StateIds::Pad);
        pad.setProperty (StateIds::PadName, "Pad " + juce::String (index + 1), nullptr);
        pad.setProperty ("Volume", 0.0, nullptr);
        return pad;
    }

    // Both references get the full path, so the layer names the same file whichever of the two is
    // read. Without a checksum argument the property exists but is empty.
    static juce::ValueTree makeLayer (const juce::File& sample, const juce::String& checksum = {})
    {
        juce::ValueTree layer (StateIds::Layer);
        layer.setProperty (StateIds::SampleFile, sample.getFullPathName(), nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, sample.getFullPathName(), nullptr);
        layer.setProperty (StateIds::Checksum, checksum, nullptr);
        layer.setProperty ("LayerVolume", -3.5, nullptr);
        return layer;
    }

    // Changes the pad's tree directly, past the manager, so a test can set up the state that a
    // later load or save starts from.
    void addLayer (int pad, const juce::File& sample, const juce::String& checksum = {})
    {
        pads[(size_t) pad].appendChild (makeLayer (sample, checksum), nullptr);
    }

    // Both arguments are ignored. The pads are copied because a ValueTree is a shared handle and a
    // child can have only one parent: appending the pads themselves would tie them to the returned
    // tree.
    juce::ValueTree createPadsTree (const juce::File&, bool) override
    {
        juce::ValueTree tree (StateIds::Pads);
        for (auto& pad : pads)
            tree.appendChild (pad.createCopy(), nullptr);
        return tree;
    }

    // A copy again, so that what the caller does to the tree does not reach the pad.
    juce::ValueTree createPadFileTree (int pad) override   { return pads[(size_t) pad].createCopy(); }
    // A test makes a pad busy by setting its bit in busyPads; the second argument makes no
    // difference here.
    bool isPadBusy (int pad, bool) override                { return busyPads[pad]; }
    bool isAnyPadBusy() override                           { return ! busyPads.isZero(); }
    juce::BigInteger getLockedPads() override              { return locked; }
    void clearPadSelection() override                      {}
    void deselectAllPads() override                        {}
    // Locked pads keep their tree. Sounds already handed over stay in taken, for locked and
    // unlocked pads alike.
    void resetUnlockedPads() override
    {
        for (int i = 0; i < numPads; ++i)
            if (! locked[i])
                pads[(size_t) i] = makePad (i);
    }

    // Works on a copy of the given tree and moves the matching sounds out of the caller's list.
    // Each layer points at its sound through "sampleLoadIndex"; a layer whose sound is missing is
    // dropped, and children of other types are left as they are.
    void applyLoadedPad (bool restoring, int pad, const juce::ValueTree& padTree, LoadedSounds& sounds) override
    {
        auto applied = padTree.createCopy();
        lastRestoring = restoring;

        // Runs backwards because removing child i shifts those after it. With three layers and no
        // sound for the middle one it visits 2, 1, 0, removes 1, and still finds 0 in its place.
        for (int i = applied.getNumChildren(); --i >= 0;)
        {
            auto layer = applied.getChild (i);
            if (! layer.hasType (StateIds::Layer))
                continue;

            // The default of -1 sends a layer without an index down the same path as one whose
            // index is out of range.
            const int index = (int) layer.getProperty ("sampleLoadIndex", -1);
            // The bounds are tested before the element is looked at, so a bad index never reaches
            // the vector.
            if (index < 0 || index >= (int) sounds.size() || sounds[(size_t) index] == nullptr)
            {
                applied.removeChild (i, nullptr);
                continue;
            }

            // Inserting at the front undoes the backward loop, so the sounds end up in layer
            // order. Sounds from an earlier load of this pad are kept behind them; a test that
            // loads repeatedly has to clear taken itself.
            taken[(size_t) pad].insert (taken[(size_t) pad].begin(), std::move (sounds[(size_t) index]));
            // The index means something only together with this call's sounds, so it must not stay
            // in the pad. The layer is a handle on the child, so this changes the applied tree.
            layer.removeProperty ("sampleLoadIndex", nullptr);
        }

        pads[(size_t) pad] = applied;
        ++applyCount;
    }

    int getNumLayers (int pad) override                    { return pads[(size_t) pad].getNumChildren(); }
    // Gives -1 for a pad without the property, which is how makePad leaves it.
    int getActiveLayerIndex (int pad) override             { return (int) pads[(size_t) pad].getProperty (StateIds::LayerIndex, -1); }
    // Nothing is loaded: the call is noted as "pad:file", for example "3:kick.wav".
    void addFilesToPad (int pad, const juce::Array<juce::File>& files) override
    {
        for (const auto& f : files)
            added.add (juce::String (pad) + ":" + f.getFileName());
    }
    // Noted as "pad:layer:file" with ":play" added on request, for example "2:1:kick.wav:play".
    // The two numbers at the end are ignored.
    void loadFileIntoPadLayer (int pad, const juce::File& file, int layer, bool play, double, double) override
    {
        replaced.add (juce::String (pad) + ":" + juce::String (layer) + ":" + file.getFileName() + (play ? ":play" : ""));
    }

    std::array<juce::ValueTree, numPads> pads;
    // The sounds each pad has received, in layer order, for tests to compare with the expected
    // files.
    std::array<KitFileEngine::LoadedSounds, numPads> taken;
    juce::BigInteger locked, busyPads;
    juce::StringArray added, replaced;
    bool lastRestoring = false;
    int applyCount = 0;
};

class LoadSaveFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        auto fake = std::make_unique<FakePadsEngine> (*processor);
        // The plain pointer has to be taken before the move on the next line, which leaves fake
        // empty.
        pads = fake.get();
        manager = std::make_unique<LoadSaveManager> (*processor, std::move (fake));
        clearAlert();
    }

    void TearDown() override
    {
        // The manager and its engine were built on the processor, so they go first, before the
        // base class takes down its own part. The pads pointer must not be used after this.
        manager.reset();
        ProcessorFixture::TearDown();
    }

    juce::String alert() const   { return processor->settings.getAppState().getProperty (StateIds::guiAlertPopupText).toString(); }
    void clearAlert()            { processor->settings.getAppState().setProperty (StateIds::guiAlertPopupText, "", nullptr); }

    // Pumps the message loop until the load has ended (phase 0) or the time is up.
    bool waitUntilIdle (int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // The phase is tested before any message is pumped, so a manager that is already idle
        // returns true at once. Call this only after the load has been started.
        while (manager->getLoadingPhase() != LoadSaveManager::idle && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return manager->getLoadingPhase() == LoadSaveManager::idle;
    }

    // Looks at the phase only between pumps: one that is entered and left within a single pump is
    // missed, and the wait then runs to its time limit. It suits phases in which the manager stops
    // and waits for the test.
    bool waitForPhase (int phase, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (manager->getLoadingPhase() != phase && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return manager->getLoadingPhase() == phase;
    }

    // Not owned: it points at the engine that SetUp moved into the manager.
    FakePadsEngine* pads = nullptr;
    std::unique_ptr<LoadSaveManager> manager;
    // Lives as long as the fixture object, so the folder is still there while TearDown ends the
    // manager.
    KitTestFolder temp;
};
