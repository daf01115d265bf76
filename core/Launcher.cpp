#include "core/Launcher.h"
#include <juce_events/juce_events.h>

namespace
{
// Holds the started programs until they end, so none is left as a zombie. Deleted with JUCE's
// other singletons at shut-down; programs still running then carry on by themselves.
class RunningPrograms final : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~RunningPrograms() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    bool start (const juce::StringArray& arguments)
    {
        auto process = std::make_unique<juce::ChildProcess>();

        // No output wanted: JUCE sends both streams of the child to /dev/null.
        if (! process->start (arguments, 0))
            return false;

        programs.push_back (std::move (process));
        startTimer (1000);
        return true;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RunningPrograms)

private:
    void timerCallback() override
    {
        // isRunning() collects the exit status of an ended program.
        programs.erase (std::remove_if (programs.begin(), programs.end(), [] (auto& p) { return ! p->isRunning(); }),
                        programs.end());
        if (programs.empty())
            stopTimer();
    }

    std::vector<std::unique_ptr<juce::ChildProcess>> programs;
};

JUCE_IMPLEMENT_SINGLETON (RunningPrograms)

Launcher::Recorder recorder;
} // namespace

bool Launcher::run (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    if (recorder != nullptr)
        return recorder (arguments);

    return RunningPrograms::getInstance()->start (arguments);
}

void Launcher::setRecorderForTesting (Recorder newRecorder)
{
    recorder = std::move (newRecorder);
}

bool Launcher::openInSystem (const juce::File& fileOrFolder)
{
    if (fileOrFolder == juce::File() || ! fileOrFolder.exists())
        return false;

    return run ({ "xdg-open", fileOrFolder.getFullPathName() });
}

bool Launcher::openWebPage (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (! (trimmed.startsWithIgnoreCase ("https://") || trimmed.startsWithIgnoreCase ("http://")))
        return false;

    return run ({ "xdg-open", trimmed });
}

bool Launcher::startExternalEditor (const juce::File& editorProgram, const juce::File& file)
{
    if (editorProgram == juce::File() || ! editorProgram.existsAsFile() || file == juce::File() || ! file.existsAsFile())
        return false;

    return run ({ editorProgram.getFullPathName(), file.getFullPathName() });
}
