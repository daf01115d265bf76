// The check that host states and state files pass before the value-tree reader sees them.
#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include "core/ValueTreeStreamCheck.h"

namespace
{
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    bool readable (const juce::MemoryBlock& block, int depthLimit = ValueTreeStreamCheck::maxDepth)
    {
        return ValueTreeStreamCheck::isReadable (block.getData(), block.getSize(), depthLimit);
    }

    // A tree holding every kind of value a state can hold.
    juce::ValueTree makeRichTree()
    {
        juce::ValueTree root ("FullStateTree");
        root.setProperty ("int", 42, nullptr);
        // The cast applies before the shift; shifting a plain 32-bit int by 40 would be undefined.
        root.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
        root.setProperty ("double", -0.25, nullptr);
        root.setProperty ("yes", true, nullptr);
        root.setProperty ("no", false, nullptr);
        // The literal is split because a hex escape takes in every hex digit that follows, so the
        // e would otherwise join \x9f.
        root.setProperty ("text", juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), nullptr);
        root.setProperty ("empty", juce::String(), nullptr);
        // The leading zero byte and 0xff show that the data is handled by its length, not as text
        // ending at the first zero.
        const char raw[] = { 0, 1, 2, (char) 0xff };
        root.setProperty ("binary", juce::var (juce::MemoryBlock (raw, sizeof (raw))), nullptr);
        juce::Array<juce::var> inner { 1, "two" };
        root.setProperty ("array", juce::Array<juce::var> { 3.5, juce::var (inner), juce::var() }, nullptr);

        for (int i = 0; i < 3; ++i)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", "Volume" + juce::String (i), nullptr);
            child.appendChild (juce::ValueTree ("Leaf"), nullptr);
            root.appendChild (child, nullptr);
        }

        return root;
    }

    juce::ValueTree makeChain (int depth)
    {
        juce::ValueTree root ("Level");
        // A ValueTree is a handle to shared data, so node can move down the chain while root stays
        // at the top of the same tree. The result has depth levels, the root included: for 3 the
        // loop runs twice, and for 1 or less the root stands alone.
        auto node = root;

        for (int i = 1; i < depth; ++i)
        {
            juce::ValueTree child ("Level");
            node.appendChild (child, nullptr);
            node = child;
        }

        return root;
    }
}

TEST (ValueTreeStreamCheck, WrittenTreesAreReadable)
{
    const auto block = bytesOf (makeRichTree());
    EXPECT_TRUE (readable (block));

    // Bytes after the tree are what the reader ignores too.
    auto padded = block;
    // The length is given explicitly because the text starts with zero bytes: two of them and four
    // letters make 6.
    padded.append ("\0\0junk", 6);
    EXPECT_TRUE (readable (padded));

    // The check agrees with what the reader then builds.
    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
    EXPECT_TRUE (tree.isEquivalentTo (makeRichTree()));
}

TEST (ValueTreeStreamCheck, EveryTruncationIsRefused)
{
    const auto block = bytesOf (makeRichTree());

    // The full size is left out, being the one length that is accepted. Cutting just one byte must
    // fail too: the stream ends with the child count of the last Leaf, and a missing count must
    // not pass as zero.
    for (size_t size = 0; size < block.getSize(); ++size)
        EXPECT_FALSE (ValueTreeStreamCheck::isReadable (block.getData(), size)) << size;

    // A null pointer is refused even when the size claims that there is data.
    EXPECT_FALSE (ValueTreeStreamCheck::isReadable (nullptr, 10));
}

TEST (ValueTreeStreamCheck, CountsAndValuesTheBytesCannotHoldAreRefused)
{
    // Hand-made streams: type "T", property and child counts, optional properties.
    auto stream = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (auto b : bytes)
        {
            // The values come as int so that bytes such as 0x81 can stand in the lists without a
            // cast; each is cut to one byte here.
            const auto byte = (char) b;
            block.append (&byte, 1);
        }
        return block;
    };

    struct Case { const char* name; juce::MemoryBlock bytes; bool accepted; };
    // A count is a length byte followed by that many bytes, lowest first, and the top bit of the
    // length marks a negative. So 4, 0, 0, 0, 0x7f claims 2,130,706,432 children, although only
    // four more bytes follow.
    const Case cases[] = {
        { "empty tree",                 stream ({ 'T', 0, 0, 0 }),                                  true },
        { "one child",                  stream ({ 'T', 0, 0, 1, 1, 'C', 0, 0, 0 }),                true },
        { "billions of children",       stream ({ 'T', 0, 0, 4, 0, 0, 0, 0x7f, 'C', 0, 0, 0 }),     false },
        { "negative child count",       stream ({ 'T', 0, 0, 0x81, 5 }),                            false },
        { "negative property count",    stream ({ 'T', 0, 0x81, 1, 0 }),                            false },
        { "count of five bytes",        stream ({ 'T', 0, 5, 1, 0, 0, 0, 0, 0 }),                   false },
        { "billions of properties",     stream ({ 'T', 0, 4, 0, 0, 0, 0x7f, 'p', 0, 0, 0 }),        false },
        { "empty type name",            stream ({ 0, 0, 0 }),                                       false },
        { "empty child type",           stream ({ 'T', 0, 0, 1, 1, 0, 0, 0, 0 }),                   false },
        { "empty property name",        stream ({ 'T', 0, 1, 1, 0, 0, 0 }),                         false },
        { "int property",               stream ({ 'T', 0, 1, 1, 'p', 0, 1, 5, 1, 1, 2, 3, 4, 0 }),  true },
        { "int with a wrong size",      stream ({ 'T', 0, 1, 1, 'p', 0, 1, 3, 1, 1, 2, 0 }),        false },
        { "string past the end",        stream ({ 'T', 0, 1, 1, 'p', 0, 1, 90, 5, 'a', 0 }),        false },
        { "billion-item array",         stream ({ 'T', 0, 1, 1, 'p', 0, 1, 7, 7, 4, 0, 0, 0, 0x7f, 0, 0, 0 }), false },
        { "array longer than its size", stream ({ 'T', 0, 1, 1, 'p', 0, 1, 3, 7, 1, 2, 1, 3, 0 }),  false },
        { "void property",              stream ({ 'T', 0, 1, 1, 'p', 0, 0, 0 }),                    true },
        { "invalid UTF-8 type",         stream ({ 'T', 0xf4, 0xff, 0, 0, 0 }),                      false },
        { "invalid UTF-8 string value", stream ({ 'T', 0, 1, 1, 'p', 0, 1, 3, 5, 0xc3, 'x', 0 }),   false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readable (c.bytes), c.accepted) << c.name;
}

TEST (ValueTreeStreamCheck, NestingBeyondTheLimitIsRefused)
{
    // The root is at depth 0, so a limit of 9 admits ten levels and refuses the eleventh.
    EXPECT_TRUE (readable (bytesOf (makeChain (10)), 9));
    EXPECT_FALSE (readable (bytesOf (makeChain (11)), 9));
    // By the same count the default limit admits maxDepth + 1 levels, so maxDepth + 2 is the
    // shortest chain it must refuse.
    EXPECT_FALSE (readable (bytesOf (makeChain (ValueTreeStreamCheck::maxDepth + 2))));
}
