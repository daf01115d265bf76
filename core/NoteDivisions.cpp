#include "core/NoteDivisions.h"

#include <cmath>

const std::vector<NoteDivision>& createNoteDivisionNameList()
{
    static const std::vector<NoteDivision> divisions = []
    {
        struct Base { const char* name; double wholeNotes; };
        const Base bases[] = { { "1/64", 1.0 / 64.0 }, { "1/32", 1.0 / 32.0 }, { "1/16", 1.0 / 16.0 },
                               { "1/8", 1.0 / 8.0 },   { "1/4", 1.0 / 4.0 },   { "1/2", 1.0 / 2.0 },
                               { "1/1", 1.0 },         { "2/1", 2.0 } };

        std::vector<NoteDivision> list;
        list.reserve (24);

        for (const auto& base : bases)
        {
            const juce::String name (base.name);
            list.push_back ({ name + "t", 0.0f, (float) (base.wholeNotes * 2.0 / 3.0) });
            list.push_back ({ name,       0.0f, (float) base.wholeNotes });
            list.push_back ({ name + "d", 0.0f, (float) (base.wholeNotes * 3.0 / 2.0) });
        }

        return list;
    }();

    return divisions;
}

const juce::StringArray& getNoteDivisionNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray result;

        for (const auto& division : createNoteDivisionNameList())
            result.add (division.name);

        return result;
    }();

    return names;
}

int getNoteDivisionIndex (float delayTimeSyncValue) noexcept
{
    constexpr float indexAllowance = 0.001f;

    const auto lastIndex = (int) createNoteDivisionNameList().size() - 1;

    if (! std::isfinite (delayTimeSyncValue) || delayTimeSyncValue <= 0.0f)
        return 0;

    if (delayTimeSyncValue >= (float) lastIndex)
        return lastIndex;

    // A whole index set by the host or a typed name comes back from the parameter's normalised
    // form a hair below the integer (14 as 13.99999); plain truncation would pick the division
    // before it. The small allowance keeps such values on their own index.
    return juce::jmin (lastIndex, (int) (delayTimeSyncValue + indexAllowance));
}
