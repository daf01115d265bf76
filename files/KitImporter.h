// Turns kits that are not in the current kit format into the kit tree that the load-save
// manager loads like a ".pulsekit" file: first-generation kits (".pulsekit" with root
// "Rimbalto", ".pulsek") and beats (".pulsekb"), Poise ".dkt", Geist ".geistkit" and SFZ. The
// result holds a "Pads" child of "Pad" trees with "Layer" children in the current vocabulary and,
// for first-generation kits and beats, "Sends" and "Buses" (and whatever else the file held,
// such as a beat's "Sequencer"). Importing only reads: the kit file and the headers of the
// samples it names (regular files only); it never touches the running pads and starts no
// thread. Message thread.
//
// The load-save manager owns one KitImporter and calls importKit(); everything else is public so
// that the conversion can be driven and tested without the processor (importFile()).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

class Settings;

struct KitImportOptions
{
    bool sfzGroupAsLayers = false;      // the preference "SfzGroupAsLayers"
};

struct KitImportResult
{
    juce::ValueTree kit;                // the converted kit tree; invalid on failure
    juce::String alertText;             // the alert to show on failure, empty on success

    bool succeeded() const noexcept     { return kit.isValid(); }
};

class KitImporter final
{
public:
    enum Kind
    {
        firstGenerationKit = 0,         // ".pulsekit" whose root is not a current kit
        firstGenerationKitFile = 1,     // ".pulsek"
        firstGenerationBeat = 2,        // ".pulsekb"
        poiseKit = 3,                   // ".dkt"
        geistKit = 4,                   // ".geistkit"
        sfzFile = 5                     // ".sfz"
    };

    static constexpr const char* unsupportedKitText = "Unsupported kit file!";
    static constexpr const char* invalidKitText = "Invalid kit file!";
    static inline const juce::Identifier convertedKitType { "ConvertedKit" };

    KitImporter (Settings& settings, juce::AudioFormatManager& formatManager);

    // Converts the file of the given kind. On success the import tree is replaced by a fresh
    // tree holding the converted kit and true is returned; on failure the alert "Unsupported kit
    // file!" is shown, the import tree is left as it was and false is returned (the caller then
    // shows "Invalid kit file!"). Reads "SfzGroupAsLayers" from the preferences.
    bool importKit (int kind, juce::ValueTree& importTree, const juce::File& file);

    // The same conversion without settings or alerts.
    static KitImportResult importFile (int kind, const juce::File& file, juce::AudioFormatManager& formatManager,
                                       const KitImportOptions& options);

    // The import kind for a file's extension (compared exactly): ".pulsek" 1, ".pulsekb" 2,
    // ".dkt" 3, ".geistkit" 4, ".sfz" 5, ".pulsekit" 0 (meant for a ".pulsekit" that did not
    // read as a current kit); -1 for any other extension.
    static int kindForFile (const juce::File& file);

    //==============================================================================
    // The importers of each kind; each returns the converted tree, or an invalid tree.
    static juce::ValueTree importFirstGenerationKit (const juce::File&);
    static juce::ValueTree importFirstGenerationKitFile (const juce::File&);
    static juce::ValueTree importFirstGenerationBeat (const juce::File&);
    static juce::ValueTree importPoiseKit (const juce::File&, juce::AudioFormatManager&);
    static juce::ValueTree importGeistKit (const juce::File&, juce::AudioFormatManager&);
    static juce::ValueTree importSfz (const juce::File&, bool groupsAsLayers);

    //==============================================================================
    // Helpers shared by the importers.

    // Turns a layer's first-generation attack and decay markers ("SampleAttackMarker",
    // "SampleDecayMarker", removed) into a "LayerEnv" child of three "EnvSeg" nodes that rise
    // from the start marker to the attack marker, hold to the decay marker and fall to the end
    // marker. Markers out of order give zero lengths, never negative ones.
    static void convertLayerMarkersToEnvelope (juce::ValueTree& layer);

    // First-generation pad output n: 0 stays the master; 1 to 15 become host outputs 1 to 15
    // (n + 5 in today's numbering); anything else goes to the master.
    static void convertPadOutput (juce::ValueTree& pad);

    // A "Send" tree with its on-state, type and output, and the delay and reverb values copied
    // from the source tree under the same keys (0 when absent).
    static juce::ValueTree createSendTree (const juce::ValueTree& source, double isOn, int sendType, int output);

    // The property as a double; the fallback when it is absent or not a finite number.
    static double getPropertyAsDouble (const juce::ValueTree&, const juce::Identifier&, double fallback);

private:
    Settings& settings;
    juce::AudioFormatManager& formatManager;

    JUCE_DECLARE_NON_COPYABLE (KitImporter)
};
