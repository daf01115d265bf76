// Finding parameters by id through the shared table: every host parameter of two instances at
// once, trees of other types, and a tree whose layout differs under the same type.
#include "support/ProcessorFixture.h"
#include "core/ParameterIndex.h"
#include "core/ParameterTreeHost.h"

namespace
{
    // A tree of the host tree's type holding other parameters, in another order.
    struct OtherLayout : public ParameterTreeHost
    {
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout result;
            result.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Extra", 1 }, "Extra", false));
            result.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Volume0", 1 }, "Volume", 0.0f, 1.0f, 0.5f));
            return result;
        }

        juce::AudioProcessorValueTreeState tree { *this, nullptr, "MainApvts", layout() };
    };
}

using ParameterIndexTest = ProcessorFixture;

TEST_F (ParameterIndexTest, EveryHostParameterOfEachInstanceIsItsOwn)
{
    juce::AudioProcessor* createPluginFilter();
    std::unique_ptr<RimbaltoAudioProcessor> second (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (second, nullptr);

    for (auto* instance : { processor.get(), second.get() })
    {
        const auto& parameters = instance->getParameters();
        ASSERT_EQ (parameters.size(), 3406);
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* expected = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            ASSERT_NE (expected, nullptr);
            ASSERT_EQ (ParameterIndex::find (instance->getMainApvts(), expected->paramID), expected) << expected->paramID;
        }
        EXPECT_EQ (ParameterIndex::find (instance->getMainApvts(), "Volume64"), nullptr);
        EXPECT_EQ (ParameterIndex::find (instance->getMainApvts(), ""), nullptr);
    }
}

TEST_F (ParameterIndexTest, TreesOfOtherLayoutsAreAnsweredRight)
{
    // The host tree's table exists first; then a tree of the same type with other parameters.
    ASSERT_NE (ParameterIndex::find (processor->getMainApvts(), "Volume0"), nullptr);
    OtherLayout other;

    struct Case { const char* id; juce::AudioProcessorParameter* expected; };
    for (auto c : { Case { "Volume0", other.getParameters()[1] }, Case { "Extra", other.getParameters()[0] },
                    Case { "Mute0", nullptr } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (ParameterIndex::find (other.tree, c.id), c.expected);
    }

    // The host tree is still found through its own table.
    EXPECT_EQ (ParameterIndex::find (processor->getMainApvts(), "Volume0"), processor->getMainApvts().getParameter ("Volume0"));
}
