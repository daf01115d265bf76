// The checksum a layer keeps after a load: the stored one when the kit has it, otherwise the one
// its decode computed, so that the next save writes it and the next load need not compute it.
#include "layers/LayerTestRig.h"

using namespace layertest;

TEST (LayerChecksum, StoredChecksumWinsAndAMissingOneIsTakenFromTheDecode)
{
    struct Case { const char* stored; const char* decoded; const char* kept; };

    for (const auto& c : { Case { "", "0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef" },
                           Case { "fedcba9876543210fedcba9876543210", "0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210" },
                           Case { "", "", "" } })
    {
        SCOPED_TRACE (juce::String (c.stored) + " / " + c.decoded);
        LayerRig rig;
        auto sound = makeSound ({ dc (0.5f, 1000), dc (0.5f, 1000) });
        sound->checksum = c.decoded;

        juce::ValueTree stored (StateIds::Layer);
        stored.setProperty (StateIds::SampleFile, "kick.wav", nullptr);
        stored.setProperty (StateIds::Checksum, c.stored, nullptr);

        ASSERT_TRUE (rig.load (std::move (sound), stored));
        EXPECT_EQ (rig.layer->getStateTree (false)[StateIds::Checksum].toString(), juce::String (c.kept));
    }
}
