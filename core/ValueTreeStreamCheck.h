// Checks a block of bytes against the value-tree stream format before juce::ValueTree reads it.
// JUCE's reader trusts every count it finds (it reserves room for a claimed child count before
// reading a single child), so a damaged or hostile host state could make it allocate without
// bound. This walks the format without building anything: type name, property count, each
// property's name and value, child count and the children in turn, refusing any count the
// remaining bytes cannot hold, any truncation and any nesting deeper than a limit.
// Pure function: any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace ValueTreeStreamCheck
{
    // Deeper than any tree the instrument writes, shallow enough for the reader's recursion.
    constexpr int maxDepth = 64;

    // True when `data` starts with one complete, well-formed value tree (trailing bytes are
    // allowed, as juce::ValueTree::readFromData ignores them).
    bool isReadable (const void* data, size_t numBytes, int depthLimit = maxDepth) noexcept;
}
