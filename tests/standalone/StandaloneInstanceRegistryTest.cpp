// Several standalone instances at once: only the last one to quit writes the settings file,
// and an instance that ended without cleaning up does not count.
#include "standalone/StandaloneInstanceRegistry.h"

#include <gtest/gtest.h>

namespace
{
    juce::File makeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile ("instances-test").getNonexistentChildFile ("config", {});
    }
}

TEST (StandaloneInstanceRegistry, OnlyTheLastInstanceToQuitWrites)
{
    const auto folder = makeFolder();

    for (const bool firstQuitsFirst : { true, false })
    {
        SCOPED_TRACE (firstQuitsFirst ? "first quits first" : "second quits first");
        auto first = std::make_unique<StandaloneInstanceRegistry> (folder);
        auto second = std::make_unique<StandaloneInstanceRegistry> (folder);
        ASSERT_TRUE (first->isRegistered());
        ASSERT_TRUE (second->isRegistered());
        EXPECT_EQ (first->countOtherLiveInstances(), 1);
        EXPECT_EQ (second->countOtherLiveInstances(), 1);

        auto& quitsFirst = firstQuitsFirst ? first : second;
        auto& quitsLast = firstQuitsFirst ? second : first;

        int writes = 0;
        EXPECT_FALSE (quitsFirst->writeIfLastAndLeave ([&] { ++writes; }));
        EXPECT_EQ (writes, 0);
        EXPECT_EQ (quitsLast->countOtherLiveInstances(), 0);

        EXPECT_TRUE (quitsLast->writeIfLastAndLeave ([&] { ++writes; }));
        EXPECT_EQ (writes, 1);
    }

    EXPECT_EQ (folder.getChildFile ("instances").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (StandaloneInstanceRegistry, AnInstanceThatDiedDoesNotCount)
{
    const auto folder = makeFolder();
    StandaloneInstanceRegistry running (folder);

    // Left behind by an instance that crashed: a file that nobody holds a lock on.
    const auto leftOver = folder.getChildFile ("instances").getChildFile ("4242-dead.instance");
    ASSERT_TRUE (leftOver.create().wasOk());

    EXPECT_EQ (running.countOtherLiveInstances(), 0);
    EXPECT_FALSE (leftOver.exists());

    int writes = 0;
    EXPECT_TRUE (running.writeIfLastAndLeave ([&] { ++writes; }));
    EXPECT_EQ (writes, 1);
}
