/*
 * Starts outside programs from argument lists and keeps each child process until a timer sees that
 * it has ended. The opening functions check their input, build the list and pass it to run() or
 * runThen(). Those two hand it to the recorder when one is installed, otherwise to the
 * RunningPrograms singleton, whose timer polls the children and delivers awaited results.
 */
#include "core/Launcher.h"
#include <juce_events/juce_events.h>

namespace
{
// Holds the started programs until they end, so none is left as a zombie. Deleted with JUCE's
// other singletons at shut-down; programs still running then carry on by themselves.
class RunningPrograms final : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    // Clearing the instance pointer keeps it from pointing at this object once it is gone.
    ~RunningPrograms() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    bool start (const juce::StringArray& arguments, std::function<void (bool)> onExit = {})
    {
        auto process = std::make_unique<juce::ChildProcess>();

        // No output wanted: JUCE sends both streams of the child to /dev/null.
        if (! process->start (arguments, 0))
            return false;

        // Read before the next statement moves onExit away and leaves it unspecified.
        const bool awaited = onExit != nullptr;
        programs.push_back ({ std::move (process), std::move (onExit) });
        // An unawaited start keeps a running 100 ms interval, so it does not slow the polling for
        // an earlier awaited program.
        startTimer (awaited || getTimerInterval() == 100 ? 100 : 1000);
        return true;
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (RunningPrograms)

private:
    void timerCallback() override
    {
        // isRunning() collects the exit status of an ended program.
        std::vector<std::function<void()>> endings;
        programs.erase (std::remove_if (programs.begin(), programs.end(), [&] (Program& p)
        {
            if (p.process->isRunning())
                return false;
            // Only queued: called here, a reaction that starts a program would push into programs
            // while remove_if is walking it.
            if (p.onExit != nullptr)
                endings.push_back ([onExit = std::move (p.onExit), ok = p.process->getExitCode() == 0] { onExit (ok); });
            return true;
        }), programs.end());

        if (programs.empty())
            stopTimer();
        else if (std::none_of (programs.begin(), programs.end(), [] (auto& p) { return p.onExit != nullptr; }))
            startTimer (1000);

        // Last: a reaction may start another program.
        for (auto& ending : endings)
            ending();
    }

    // The pointer keeps a Program movable, which the vector needs to grow and erase; a
    // ChildProcess itself cannot be copied or moved.
    struct Program
    {
        std::unique_ptr<juce::ChildProcess> process;
        std::function<void (bool)> onExit;
    };
    std::vector<Program> programs;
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

bool Launcher::runThen (const juce::StringArray& arguments, std::function<void (bool succeeded)> onExit)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    if (recorder != nullptr)
    {
        // A refusal reaches the caller only through onExit: the return value is true either way,
        // unlike a real start that fails.
        const bool ok = recorder (arguments);
        if (onExit != nullptr)
            onExit (ok);
        return true;
    }

    return RunningPrograms::getInstance()->start (arguments, std::move (onExit));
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

juce::String Launcher::fileUri (const juce::File& file)
{
    juce::String uri ("file://");
    const auto path = file.getFullPathName().toUTF8();
    for (auto* c = path.getAddress(); *c != 0; ++c)
    {
        // Unsigned, so a byte above 0x7F does not turn negative and print as eight hex digits: "é"
        // is C3 A9 and becomes %C3%A9, a space becomes %20.
        const auto byte = (unsigned char) *c;
        // The 0x80 limit keeps bytes of multi-byte characters from passing as letters.
        if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) && byte < 0x80)
            uri << (char) byte;
        else if (byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~')
            uri << (char) byte;
        else
            uri << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return uri;
}

bool Launcher::showInFileManager (const juce::File& file)
{
    if (file == juce::File() || ! file.exists())
        return false;

    const auto folder = file.getParentDirectory();
    // Holds its own copy of folder, since it may run from the timer after this function has
    // returned.
    auto openFolder = [folder] (bool answered)
    {
        if (! answered)
            openInSystem (folder);
    };

    // A comma would split dbus-send's array: the URI escapes it with everything else.
    const juce::StringArray ask { "dbus-send", "--session", "--print-reply", "--reply-timeout=2000",
                                  "--dest=org.freedesktop.FileManager1", "--type=method_call",
                                  "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                  "array:string:" + fileUri (file), "string:" };
    // True means only that the request started; if dbus-send could not start, openFolder is not
    // called and the folder is opened below instead.
    if (runThen (ask, openFolder))
        return true;

    return openInSystem (folder);
}
