/*
 * Records a session's frame times, polled input, random checkpoints and draw orders to a journal,
 * and can feed an earlier journal back through the same hooks. Prepare loads the journal to
 * replay, AfterSettingsLoaded accepts or refuses it, TakeSessionSeed fixes the seed, and Begin
 * applies the rest of the header, starts recording and installs the hooks. TakeFrame and EndFrame
 * then bracket a frame until Finish closes everything. In the hooks the replay acts first and the
 * recorder second, so a replay's own journal holds what was really played. A null Player means
 * live play.
 */
#include "core/KSessionJournal.h"

#include "config/KSettings.h"
#include "console/KConsole.h"
#include "console/prompt/KConsolePrompt.h"
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "online/KUploader.h"
#include "platform/KPlatformFile.h"
#include "render/KDrawOrderHook.h"
#include "platform/KPlatformFiles.h"
#include "platform/KPlatformRandom.h"
#include "platform/KPlatformSystem.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Set by Instance, so the signal path can reach the journal without running a function-local
// static's initialisation.
KSessionJournal* g_Self = nullptr;
// A plain buffer, so the crash path can read it.
char g_JournalPath[4096] = {};

void SetJournalPath(const std::string& path)
{
    // Longer paths are cut to 4095 bytes. The buffer's last byte stays zero, so a reader that
    // interrupts the copy still finds a terminated string, though perhaps a mix of two paths.
    const size_t length = std::min(path.size(), sizeof g_JournalPath - 1);
    g_JournalPath[length] = '\0';
    memcpy(g_JournalPath, path.data(), length);
}

std::string Absolute(const std::string& path)
{
    // An empty path stays empty, because callers take that to mean the variable was not set.
    if (path.empty() || path[0] == '/')
        return path;
    return KPlatform::StartupFolder() + "/" + path;
}

bool IsGlobalKeyLeftOut(const std::string& key)
{
    // Bookkeeping of the player's installation, not of play.
    for (const char* left : {"UploadStats", "UploadStatsOnceOnly", "SessionID", "AutoPatch", "ShowInitialSetup",
                             "LastPlayedVersion"})
        if (key == left)
            return true;
    return false;
}

// Config.ini text of the settings that change play or the picture. The
// network section is left out whole: it holds the web service's password.
// Sound changes neither, and the editor's window is not the game's.
std::string PlaySettings(const std::string& text)
{
    std::string kept, section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The line keeps its newline, so kept lines are copied unchanged; a last line without one
        // runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        if (!line.empty() && line[0] == '[') {
            // For "[Audio]" the bracket is at 6, so five characters from index 1 give "Audio". A
            // heading with no closing bracket gives an empty name, and the lines under it are then
            // filtered like the global keys.
            section = line.substr(1, line.find(']') == std::string::npos ? 0 : line.find(']') - 1);
            if (section != "Network" && section != "Audio" && section != "Editor")
                kept += line;
            continue;
        }
        if (section == "Network" || section == "Audio" || section == "Editor")
            continue;
        // Only keys outside a section are checked here; the same name inside a kept section stays.
        // "SessionID: 5" is compared as "SessionID".
        if (section.empty() && IsGlobalKeyLeftOut(line.substr(0, line.find(':'))))
            continue;
        kept += line;
    }
    return kept;
}

// A file at path that is not a journal must not be replaced by one.
bool IsMissingOrJournal(const std::string& path)
{
    // A negative size that is not a folder is taken as nothing there. Whatever exists must open
    // and begin with the eight magic bytes, so an empty or shorter file counts as something else
    // and is left alone.
    if (KPlatform::FileSize(path) < 0 && !KPlatform::IsFolder(path))
        return true;
    auto file = KPlatformFile::OpenRead(path);
    char magic[8] = {};
    return file && file->Read(magic, sizeof magic) == int64_t(sizeof magic) && memcmp(magic, "KILNJRNL", 8) == 0;
}

} // namespace

KSessionJournal& KSessionJournal::Instance()
{
    static KSessionJournal journal;
    g_Self = &journal;
    return journal;
}

const char* KSessionJournal::GetJournalPath() noexcept { return g_JournalPath; }

void KSessionJournal::FlushFromSignal() noexcept
{
    // Uses g_Self rather than Instance, so a signal that comes before the journal's first use does
    // nothing.
    if (g_Self)
        g_Self->Recorder.FlushFromSignal();
}

void KSessionJournal::Say(const std::string& line)
{
    KConsole::Print("%s", line.c_str());
}

// Only reports; the caller has to make sure that Player is null afterwards.
void KSessionJournal::Refuse(const std::string& path, const std::string& why)
{
    Say("Journal " + path + " not replayed: " + why + "; the game runs live");
}

void KSessionJournal::Prepare(KApplication& /*app*/)
{
    Player.reset();
    Replayed = HasReplayFrame = SeedTaken = false;
    CopyPath.clear();
    Divergence.clear();
    ReplayPath = Absolute(KPlatform::GetEnv("KILN_REPLAY"));
    ReplayQuit = KPlatform::GetEnvInt("KILN_REPLAY_QUIT", 0) != 0;
    RecordPath = Absolute(KPlatform::GetEnv("KILN_RECORD"));
    if (ReplayPath.empty())
        return;
    auto player = std::make_unique<KJournalPlayer>();
    std::string error;
    // Loaded into a local first, so a journal that fails to load leaves Player null and the later
    // steps take their live branches.
    if (!player->Load(ReplayPath, error)) {
        Refuse(ReplayPath, error);
        return;
    }
    Player = std::move(player);
}

void KSessionJournal::AfterSettingsLoaded(KApplication& app)
{
    Replayed = false;
    if (!Player)
        return;
    // Another build plays other numbers from the same input: refused, not
    // played into a game that only looks like the recorded one.
    const KJournalHeader& header = Player->GetHeader();
    const std::string recorded = header.GameName + " " + header.GameVersion + " on " + header.EngineName + " " +
                                 header.EngineVersion;
    const std::string running = std::string(app.GetGameName()) + " " + app.GetGameVersion() + " on " +
                                app.GetEngineName() + " " + app.GetEngineVersion();
    if (recorded != running) {
        Refuse(ReplayPath, "it was recorded by " + recorded + "; this is " + running);
        // The header reference points into Player, so nothing may use it after this reset.
        Player.reset();
        return;
    }
    KSettings::Instance().LoadText(header.Settings.data(), header.Settings.size());
    // The recorded session's answers to the dialog are in its settings.
    app.ShowInitialSetup = false;
    // Stays true after the replay has ended and Player is gone; StartRecording uses it to choose
    // the file name.
    Replayed = true;
    Say("Replaying " + ReplayPath + ": " + std::to_string(Player->GetFrameCount()) + " frames" +
        (Player->GetEndReason() == KJournalEnd::Crashed ? ", up to a crash" : ""));
}

// Has to run before Begin, because MakeHeader writes the stored seed into the new journal. A
// replay hands on the recorded seed, so its own journal can be replayed in turn; a live session
// takes the time in seconds.
uint32_t KSessionJournal::TakeSessionSeed()
{
    SessionSeed = Player ? Player->GetHeader().SessionSeed : uint32_t(time(nullptr));
    SeedTaken = true;
    return SessionSeed;
}

void KSessionJournal::Begin(KApplication& app)
{
    // Comes before StartRecording, so the new header is made from the bindings and console history
    // that the replay has just put in place.
    if (Player)
        ApplyHeader(app);
    StartRecording(app);
    // The hooks are installed even when nothing is replayed or recorded; each one checks for both
    // itself. Finish takes them out again.
    KInputMgr::SetPollHook(this);
    KPlatform::SetRandCheckpointHook([] { KSessionJournal::Instance().AtRandCheckpoint(); });
    KSetDrawOrderHook([](std::vector<int32_t>& order) { KSessionJournal::Instance().AtDrawOrder(order); });
}

void KSessionJournal::ApplyHeader(KApplication& app)
{
    const KJournalHeader& header = Player->GetHeader();
    if (!header.Bindings.empty()) {
        // Cleared first, so that no binding of this player's remains beside the recorded ones. A
        // header without bindings leaves the present ones alone.
        KControlMgr::Instance().ClearAllBindings();
        KControlMgr::Instance().ApplyBindingsFile(header.Bindings.data(), header.Bindings.size());
    }
    if (KConsolePrompt* console = app.GetConsole()) {
        console->GetHistory().Clear();
        for (const std::string& line : header.ConsoleHistory)
            if (!line.empty())
                console->GetHistory().Remember(line.c_str());
    }
    // Noted but not corrected here; the replay goes on, and the checkpoints set the generator's
    // state as they come.
    if (header.StartRandState != KPlatform::RandState())
        Player->NoteDivergence("the generator's numbers differ from the start (other content?)");
    std::vector<std::string> controllers;
    for (const KJoystickInfo& info : KInputMgr::Instance().GetJoysticks())
        controllers.push_back(info.device.InstanceName);
    // The names are compared in order, so the same controllers listed in another order also bring
    // the message.
    if (controllers != header.Controllers)
        Say("The controllers attached differ from the recording's; a pad's input may not play back");
}

// Gives an empty string when there is no logs folder, which callers treat as having no path. The
// name is appended as it is, so the folder must already end in a separator.
std::string KSessionJournal::DefaultJournalPath(KApplication& app, const char* name)
{
    const std::string folder = app.MakeUserFolder(app.GetLogsFolder());
    return folder.empty() ? std::string() : KPlatform::NativePath(folder + name);
}

void KSessionJournal::StartRecording(KApplication& app)
{
    std::string path = RecordPath;
    if (!path.empty() && !IsMissingOrJournal(path)) {
        Say("KILN_RECORD: " + path + " is not a journal and is left alone; the session's journal goes to Logs");
        path.clear();
    }
    // A replay gets its own name, so that replaying the Session.journal of the last run does not
    // write over the file being replayed.
    if (path.empty())
        path = DefaultJournalPath(app, Replayed ? "Replay.journal" : "Session.journal");
    if (path.empty())
        return;
    std::string error;
    auto sink = KOpenJournalFile(path, true, error);
    // Recording is optional: if the file does not open or the recorder does not start, the session
    // goes on without a journal.
    if (!sink || !Recorder.Start(std::move(sink), path, MakeHeader(app), error)) {
        Say("No journal is recorded: " + path + ": " + error);
        return;
    }
    // Set only once the recorder has started, so the crash path is not given a file that failed to
    // open.
    SetJournalPath(path);
    if (!RecordPath.empty())
        Say("Recording the session to " + path);
}

KJournalHeader KSessionJournal::MakeHeader(KApplication& app)
{
    KJournalHeader header;
    header.EngineName = app.GetEngineName();
    header.EngineVersion = app.GetEngineVersion();
    header.GameName = app.GetGameName();
    header.GameVersion = app.GetGameVersion();
    header.SessionSeed = SessionSeed;
    header.StartRandState = KPlatform::RandState();
    header.Settings = PlaySettings(KSettings::Instance().ToText());
    // Asks Exists first and leaves the bindings empty without a manager, which ApplyHeader reads
    // as "change nothing".
    if (KControlMgr::Exists())
        header.Bindings = KControlMgr::Instance().WriteBindingsFile();
    if (KConsolePrompt* console = app.GetConsole())
        for (int32_t slot = 0; slot < KConsoleHistory::SlotCount; ++slot)
            header.ConsoleHistory.push_back(console->GetHistory().GetSlot(slot));
    for (const KJoystickInfo& info : KInputMgr::Instance().GetJoysticks())
        header.Controllers.push_back(info.device.InstanceName);
    return header;
}

// Replays a frame's times into the application, then records the frame from the application's
// fields. That order makes a replay's journal carry the recorded times and not the machine's own.
void KSessionJournal::TakeFrame(KApplication& app)
{
    if (Player) {
        KJournalFrame frame;
        if (Player->NextFrame(frame)) {
            app.RealTime = frame.RealTime;
            app.FrameDt = frame.FrameDt;
            // Kept past this call, because the Replayed... queries answer from it until the next
            // frame or the replay's end.
            ReplayFrame = frame;
            HasReplayFrame = true;
            if (frame.RandState != KPlatform::RandState())
                Player->NoteDivergence("the generator's numbers differ from frame " +
                                       std::to_string(Player->GetFramesPlayed()));
            // The window is not resized to match; the difference is only noted.
            if (frame.Width != app.ActualWidth || frame.Height != app.ActualHeight)
                Player->NoteDivergence("the window is " + std::to_string(app.ActualWidth) + "x" +
                                       std::to_string(app.ActualHeight) + ", the recording's was " +
                                       std::to_string(frame.Width) + "x" + std::to_string(frame.Height) +
                                       " from frame " + std::to_string(Player->GetFramesPlayed()));
        }
    }
    if (!Recorder.IsRecording())
        return;
    KJournalFrame frame;
    frame.RealTime = app.RealTime;
    frame.FrameDt = app.FrameDt;
    frame.RandState = KPlatform::RandState();
    KPlatformWindow* window = app.GetMainWindow();
    // Each value comes from the replayed frame if there is one, else from the window. With no
    // window the frame counts as unfocused but shown, and the pointer keeps the frame's initial
    // values.
    if (!ReplayedFocus(frame.Focused))
        frame.Focused = window && window->HasKeyboardFocus();
    if (!ReplayedShown(frame.Shown))
        frame.Shown = !window || !window->IsMinimized();
    if (!ReplayedPointer(frame.PointerX, frame.PointerY) && window)
        window->GetMouseInClient(frame.PointerX, frame.PointerY);
    frame.Width = app.ActualWidth;
    frame.Height = app.ActualHeight;
    Recorder.RecordFrame(frame);
}

void KSessionJournal::AfterPoll(KInputMgr& input, float dt)
{
    if (Player) {
        float recordedDt = 0.0f;
        // An exact comparison, since the step should be the recorded number itself. A difference
        // is noted and the recorded input is still used.
        if (Player->NextPoll(PollScratch, recordedDt) && recordedDt != dt)
            Player->NoteDivergence("a poll's time step differs in frame " + std::to_string(Player->GetFramesPlayed()));
        input.ReplacePolled(PollScratch);
    }
    if (Recorder.IsRecording()) {
        // Read back from the input manager after any replacement, so the journal gets the input
        // the game is about to see.
        input.ReadPolled(PollScratch);
        Recorder.RecordPoll(dt, PollScratch);
    }
}

void KSessionJournal::AtRandCheckpoint()
{
    if (Player) {
        uint32_t state = 0;
        // Puts the generator into the recorded state, so a drift since the last checkpoint ends
        // here. When the journal has no checkpoint to give, the generator runs on as it is.
        if (Player->NextCheckpoint(state))
            KPlatform::Srand(state);
    }
    if (Recorder.IsRecording())
        Recorder.RecordCheckpoint(KPlatform::RandState());
}

void KSessionJournal::AtDrawOrder(std::vector<int32_t>& order)
{
    // The order is passed by reference, so the recorder below stores the list as the replay leaves
    // it.
    if (Player)
        Player->NextOrder(order);
    if (Recorder.IsRecording())
        Recorder.RecordOrder(order);
}

void KSessionJournal::EndFrame(KApplication& app)
{
    // Tested after the frame's work and before the recorder closes the frame, so the frame in
    // which a replay finishes is still ended in the new journal.
    if (Player && Player->IsFinished())
        EndReplay(app, true);
    Recorder.EndFrame();
    PrintRecorderMessages();
}

// Called from EndFrame when the journal runs out, and from Finish with sessionGoesOn false, when
// there is no one to hand the controls to and no quit left to request.
void KSessionJournal::EndReplay(KApplication& app, bool sessionGoesOn)
{
    Say("Replay finished: " + std::to_string(Player->GetFramesPlayed()) + " of " +
        std::to_string(Player->GetFrameCount()) + " frames of " + ReplayPath);
    if (!Player->GetDivergence().empty())
        Say("The replay went its own way: " + Player->GetDivergence());
    // Copied before Player goes, so GetDivergence can still answer after the replay.
    Divergence = Player->GetDivergence();
    Player.reset();
    // From here focus, visibility and pointer come from the real window again.
    HasReplayFrame = false;
    if (!sessionGoesOn)
        return;
    if (ReplayQuit)
        app.RequestQuit();
    else
        Say("The player has the controls");
}

std::string KSessionJournal::GetDivergence() const { return Player ? Player->GetDivergence() : Divergence; }

bool KSessionJournal::ReplayedFocus(bool& focused) const
{
    if (!HasReplayFrame)
        return false;
    focused = ReplayFrame.Focused;
    return true;
}

bool KSessionJournal::ReplayedShown(bool& shown) const
{
    if (!HasReplayFrame)
        return false;
    shown = ReplayFrame.Shown;
    return true;
}

bool KSessionJournal::ReplayedPointer(int32_t& x, int32_t& y) const
{
    if (!HasReplayFrame)
        return false;
    x = ReplayFrame.PointerX;
    y = ReplayFrame.PointerY;
    return true;
}

void KSessionJournal::PrintRecorderMessages()
{
    // Drains the recorder's messages; an empty string marks the end.
    for (std::string line = Recorder.TakeMessage(); !line.empty(); line = Recorder.TakeMessage())
        Say(line);
}

// Returns the copy's path, or an empty string when there is nothing to attach. The recording
// itself carries on.
std::string KSessionJournal::SaveCopyForReport(KApplication& app)
{
    if (!Recorder.IsRecording())
        return std::string();
    const std::string name = "Bug " + KFormatUploadTime(KPlatform::LocalTimeNow()) + ".journal";
    const std::string path = DefaultJournalPath(app, name.c_str());
    std::string error;
    if (path.empty() || !Recorder.SaveCopy(path, error)) {
        Say("Journal not attached: " + path + ": " + error);
        return std::string();
    }
    return path;
}

void KSessionJournal::SaveRequestedCopy()
{
    if (CopyPath.empty())
        return;
    std::string error;
    if (!Recorder.SaveCopy(CopyPath, error))
        Say("Journal not saved: " + CopyPath + ": " + error);
    // Cleared after a failure too, so "record" can be given a new name and Finish does not try the
    // old one again.
    CopyPath.clear();
}

void KSessionJournal::Finish(KApplication& app)
{
    if (Player)
        EndReplay(app, false);
    // The copy is made while the recorder is still running, before Stop ends the journal.
    SaveRequestedCopy();
    if (Recorder.IsRecording()) {
        std::string error;
        // Taken before Stop, so the message does not depend on what the recorder keeps afterwards.
        const std::string path = Recorder.GetPath();
        if (!Recorder.Stop(KJournalEnd::Stopped, error))
            Say("Journal " + path + " is not whole: " + error);
    }
    PrintRecorderMessages();
    // An empty path clears the buffer, so a later crash does not name a journal that is already
    // closed.
    SetJournalPath(std::string());
    KInputMgr::SetPollHook(nullptr);
    KPlatform::SetRandCheckpointHook(nullptr);
    KSetDrawOrderHook(nullptr);
}

void KSessionJournal::RecordCommand(KApplication& app, const std::vector<std::string>& tokens)
{
    if (tokens.size() < 2) {
        if (!Recorder.IsRecording())
            KConsole::Print("No journal is being recorded");
        else
            KConsole::Print("The session's journal: %s, %u frames%s%s", Recorder.GetPath().c_str(),
                            unsigned(Recorder.GetFrameCount()), CopyPath.empty() ? "" : "; record stop saves ",
                            CopyPath.c_str());
        return;
    }
    // Tested before anything is taken as a file name, so a copy cannot be called plain "stop".
    if (tokens[1] == "stop") {
        if (CopyPath.empty()) {
            KConsole::Print("Nothing to stop: no \"record <file>\" was given");
            return;
        }
        KConsole::Print("Saving the journal as %s", CopyPath.c_str());
        SaveRequestedCopy();
        return;
    }
    if (IsReplaying()) {
        KConsole::Print("\"record\" is not taken while a journal is replaying");
        return;
    }
    if (!Recorder.IsRecording()) {
        KConsole::Print("No journal is being recorded, so none can be saved");
        return;
    }
    if (!CopyPath.empty()) {
        KConsole::Print("Already recording to %s: \"record stop\" first", CopyPath.c_str());
        return;
    }
    std::string path = tokens[1];
    // A relative name goes to the logs folder here, while one in KILN_RECORD is taken from the
    // start-up folder.
    if (path[0] != '/')
        path = DefaultJournalPath(app, path.c_str());
    // Existing files are refused even if they are journals, unlike with KILN_RECORD. The session's
    // own journal is refused by name, since the copy would land on the file it is made from.
    if (path.empty() || KPlatform::FileSize(path) >= 0 || KPlatform::IsFolder(path) || path == Recorder.GetPath()) {
        KConsole::Print("\"%s\" is taken: choose a new name", tokens[1].c_str());
        return;
    }
    CopyPath = path;
    KConsole::Print("Recording to %s from the session's start; \"record stop\" saves it", path.c_str());
}
