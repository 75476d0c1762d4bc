// The application's side of the developer console: its session, the engine
// controls that open and close it, and its frame.
#include "core/KApplication.h"
#include "core/KSessionJournal.h"

#include "console/prompt/KConsolePrompt.h"
#include "core/KEngineDrawables.h"
#include "input/KControlMgr.h"

namespace {

// Paths the engine builds are bounded like the system's (259 characters).
constexpr size_t kMaxPath = 259;

} // namespace

// Returns an empty string when there is no user folder or the joined path exceeds kMaxPath, and
// both callers then skip the file. A path of 259 characters still passes; one of 260 does not.
std::string KApplication::GetConsoleMemoryPath()
{
    std::string folder = MakeUserFolder(GetConfigFolder());
    std::string path = folder + GetConsoleMemoryFileName();
    return (folder.empty() || path.size() > kMaxPath) ? std::string() : path;
}

bool KApplication::IsConsoleOpen() const { return Console && Console->IsOpen(); }

void KApplication::StartConsole()
{
    Console = std::make_unique<KConsolePrompt>(*this);
    Console->PrintHeader();
    std::string path = GetConsoleMemoryPath();
    if (!path.empty())
        Console->LoadMemory(path.c_str());
}

void KApplication::EndConsole()
{
    // The reset at the end leaves Console null, so a second call stops here and does not save
    // again.
    if (!Console)
        return;
    std::string path = GetConsoleMemoryPath();
    // After a replay the save is skipped, so the memory file stays as it was.
    if (!path.empty() && !KSessionJournal::Instance().WasReplayed())
        Console->SaveMemory(path.c_str());
    Console.reset();
}

// The result says whether the console claimed the key press, not whether it toggled. In demo mode
// a refused press still returns true, so RunEngineControls neither opens the pause menu nor drives
// the menus with it.
bool KApplication::ToggleConsoleFromControls()
{
    static const KFixedName general("General"), utility("Utility"), pause("Pause"), openConsole("OpenConsole");
    if (!Console)
        return false;
    KControlMgr& controls = KControlMgr::Instance();
    // Pause counts only while the console is open, so it can close the console but never open it.
    // ConsoleKeyBlocked holds back the OpenConsole control alone.
    const bool wanted = (controls.IsPressed(utility, openConsole) && !ConsoleKeyBlocked) ||
                        (controls.IsPressed(general, pause) && Console->IsOpen());
    if (wanted && (!DemoMode || IsConsoleAllowedInDemoMode()))
        Console->Toggle();
    return wanted;
}

void KApplication::UpdateConsole()
{
    if (Console && Console->IsOpen())
        Console->Update();
}
