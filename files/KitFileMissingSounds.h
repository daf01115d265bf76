// The samples of a kit, pad file or host state that cannot be found before decoding starts,
// gathered into groups (one per missing file) that the kit-loading dialog lists and the
// missing-sample search ("FileSearch") resolves. Collecting also settles which file each
// layer will load: the file beside the loaded file (its "SampleFile") or the absolute path,
// and when both exist and differ, the one whose MD5 matches the stored "Checksum".
// Threads: collect() on the message thread before decoding; the search thread edits the
// groups while the message thread leaves them alone (loading phase 3).
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <utility>
#include <vector>

struct MissingSound
{
    int groupIndex = 0;                             // position in the group list
    juce::File file;                                // "SampleFile" resolved against the working folder
    juce::File absoluteFile;                        // "SampleFileAbsolute"
    juce::String storedPath;                        // "SampleFile" as the file stores it (the dialog's list)
    juce::String checksum;                          // "Checksum", may be empty
    std::vector<std::pair<int, int>> layers;        // (pad child, layer child) still waiting; empty = resolved
};

class KitFileMissingSounds
{
public:
    static constexpr int maxPads = 64;
    static constexpr int maxLayersPerPad = 16;

    // "SampleFile" of a layer resolved against the folder of the file being loaded; an absolute
    // path stays as it is; nothing (an invalid file) without a folder or a path.
    static juce::File resolveRelative (const juce::File& workingFolder, const juce::String& relativePath);

    // Fills the groups from every pad of the "Pads" tree (the first 64 pads, the first 16
    // layers of each) and returns true when any sample is missing. Rewrites each found layer's
    // paths so that the loader reads exactly the file chosen here.
    bool collect (juce::ValueTree padsTree, const juce::File& workingFolder);

    // One pad: the layers of child padIndex of the "Pads" tree.
    void collectPad (int padIndex, juce::ValueTree pad, const juce::File& workingFolder);

    // True while any group still waits for its file.
    bool anyMissing() const;

    // The still-missing files, one per line (the dialog's list): each as the file stores it
    // relative to itself, or its absolute path when it stores no relative one.
    juce::String describe() const;

    std::vector<MissingSound> groups;
};
