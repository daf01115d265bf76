/*
 * Turns a kit file of another format into one value tree by handing it to the importer of its
 * kind. importKit is the entry with side effects: it reads a preference, calls importFile and
 * either replaces the caller's tree or shows an alert. importFile and everything below it are
 * static and signal failure through an invalid tree, not through exceptions or codes of their own.
 * The helpers at the end rewrite layers and pads in place, or build a send, with no undo manager
 * involved.
 */
#include "KitImporter.h"

#include "GeistKitImport.h"
#include "KitImportReader.h"
#include "LegacyKitImport.h"
#include "PoiseKitImport.h"
#include "SfzKitImport.h"

#include "../core/Settings.h"
#include "../core/StateIds.h"

// Both arguments are kept as references, so they must outlive the importer.
KitImporter::KitImporter (Settings& settingsToUse, juce::AudioFormatManager& formatManagerToUse)
    : settings (settingsToUse), formatManager (formatManagerToUse)
{
}

bool KitImporter::importKit (int kind, juce::ValueTree& importTree, const juce::File& file)
{
    KitImportOptions options;
    // Read anew for each import, so a changed preference counts from the next kit on.
    options.sfzGroupAsLayers = getBoolProperty (settings.getPrefTree(), StateIds::SfzGroupAsLayers);

    auto result = importFile (kind, file, formatManager, options);

    if (! result.succeeded())
    {
        settings.showAlert (result.alertText, true, 0);
        return false;
    }

    // A fresh tree, so a previous load that still holds the old one never sees it change.
    importTree = result.kit;
    return true;
}

KitImportResult KitImporter::importFile (int kind, const juce::File& file, juce::AudioFormatManager& formats,
                                         const KitImportOptions& options)
{
    juce::ValueTree kit;

    switch (kind)
    {
        case firstGenerationKit:     kit = importFirstGenerationKit (file); break;
        case firstGenerationKitFile: kit = importFirstGenerationKitFile (file); break;
        case firstGenerationBeat:    kit = importFirstGenerationBeat (file); break;
        case poiseKit:               kit = importPoiseKit (file, formats); break;
        case geistKit:               kit = importGeistKit (file, formats); break;
        case sfzFile:                kit = importSfz (file, options.sfzGroupAsLayers); break;
        // The tree stays invalid here, so the -1 that kindForFile gives for an unknown extension
        // ends as a failed import like a file its importer refused.
        default:                     break;
    }

    if (! kit.isValid())
        return { {}, unsupportedKitText };

    return { kit, {} };
}

int KitImporter::kindForFile (const juce::File& file)
{
    // The extension comes with its dot and from the last dot on, and letter case counts: "a.b.sfz"
    // gives sfzFile, "a.SFZ" gives -1.
    const auto extension = file.getFileExtension();

    if (extension == StateIds::kitFileExt)         return firstGenerationKit;
    if (extension == StateIds::legacyKitFileExt)   return firstGenerationKitFile;
    if (extension == StateIds::legacyBeatFileExt)  return firstGenerationBeat;
    if (extension == StateIds::poiseKitFileExt)    return poiseKit;
    if (extension == StateIds::geistKitFileExt)    return geistKit;
    if (extension == StateIds::sfzFileExt)         return sfzFile;
    return -1;
}

//==============================================================================
juce::ValueTree KitImporter::importFirstGenerationKit (const juce::File& file)
{
    return LegacyKitImport::importKit (file);
}

juce::ValueTree KitImporter::importFirstGenerationKitFile (const juce::File& file)
{
    return LegacyKitImport::importKitFile (file);
}

juce::ValueTree KitImporter::importFirstGenerationBeat (const juce::File& file)
{
    return LegacyKitImport::importBeat (file);
}

juce::ValueTree KitImporter::importPoiseKit (const juce::File& file, juce::AudioFormatManager& formats)
{
    return PoiseKitImport::importKit (file, formats);
}

juce::ValueTree KitImporter::importGeistKit (const juce::File& file, juce::AudioFormatManager& formats)
{
    return GeistKitImport::importKit (file, formats);
}

juce::ValueTree KitImporter::importSfz (const juce::File& file, bool groupsAsLayers)
{
    return SfzKitImport::importFile (file, groupsAsLayers);
}

//==============================================================================
void KitImporter::convertLayerMarkersToEnvelope (juce::ValueTree& layer)
{
    // Run this once per layer: the two markers are gone afterwards, and a second call would append
    // another envelope computed from zeros.
    const double attack = getPropertyAsDouble (layer, StateIds::SampleAttackMarker, 0.0);
    layer.removeProperty (StateIds::SampleAttackMarker, nullptr);
    const double decay = getPropertyAsDouble (layer, StateIds::SampleDecayMarker, 0.0);
    layer.removeProperty (StateIds::SampleDecayMarker, nullptr);
    const double start = getPropertyAsDouble (layer, StateIds::SampleStartMarker, 0.0);
    const double end = getPropertyAsDouble (layer, StateIds::SampleEndMarker, 0.0);

    // With start 100, attack 300, decay 800 and end 1000, rise is 200, fall is 200 and hold is the
    // remaining 500.
    const double rise = juce::jmax (attack - start, 0.0);
    const double fall = juce::jmax (end - decay, 0.0);
    const double hold = juce::jmax (end - start - rise - fall, 0.0);

    juce::ValueTree envelope (StateIds::LayerEnv);

    auto addNode = [&envelope] (double level, double length)
    {
        juce::ValueTree node (StateIds::EnvSeg);
        node.setProperty (StateIds::value, level, nullptr);
        node.setProperty (StateIds::length, length, nullptr);
        node.setProperty (StateIds::scurve, 0, nullptr);
        node.setProperty (StateIds::curveValue, 0.0, nullptr);
        envelope.appendChild (node, nullptr);
    };

    // Each node holds the level at which its segment begins and the length up to the next, so 1.0
    // appears twice: where the hold starts and where the fall starts. The order of these calls is
    // the order in the envelope.
    addNode (0.0, rise);
    addNode (1.0, hold);
    addNode (1.0, fall);
    layer.appendChild (envelope, nullptr);
}

void KitImporter::convertPadOutput (juce::ValueTree& pad)
{
    // Not repeatable: output 3 becomes 8, and a second pass would make it 13. Outputs such as 16
    // or -2 become 0.
    const double output = getPropertyAsDouble (pad, StateIds::Output, 0.0);
    const bool hostOutput = output >= 1.0 && output <= 15.0;
    pad.setProperty (StateIds::Output, hostOutput ? output + 5.0 : 0.0, nullptr);
}

juce::ValueTree KitImporter::createSendTree (const juce::ValueTree& source, double isOn, int sendType, int output)
{
    static const juce::Identifier copiedKeys[] { "DelaySyncIsOn", "DelayTimeSync", "DelayTimeFree", "DelayFeedback",
                                                 "DelayPPWidth", "DelayLP", "DelayHP", "DelayVolume",
                                                 "ReverbPredelay", "ReverbSize", "ReverbDamp", "ReverbWidth",
                                                 "ReverbLP", "ReverbVolume" };

    juce::ValueTree send (StateIds::Send);
    send.setProperty ("SendIsOn", isOn, nullptr);
    send.setProperty (StateIds::SendType, sendType, nullptr);
    send.setProperty (StateIds::Output, output, nullptr);

    // Delay and reverb values are both written whatever the send type, so a send carries the full
    // set of keys even when the source lacks some.
    for (const auto& key : copiedKeys)
        send.setProperty (key, getPropertyAsDouble (source, key, 0.0), nullptr);

    return send;
}

double KitImporter::getPropertyAsDouble (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    // Text is read by its leading number, so "12 dB" gives 12, while text without a number gives 0
    // and not the fallback.
    return KitImportReader::getNumber (tree, key, fallback);
}
