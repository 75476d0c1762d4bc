#pragma once
// KSessionJournal: the application's side of the input journal.
//
// Every session records its journal, off the frame, to Logs/Session.journal
// (KILN_RECORD=<file> names another place; a session that replays writes
// Logs/Replay.journal, so the journal it plays is never overwritten). The
// console's `record <file>` saves a copy of the session's journal, from its
// start, when `record stop` is typed or the session ends: a journal always
// starts with its session, since only a fresh session can be played again.
//
// KILN_REPLAY=<file> plays a journal instead of the devices and the clock:
// the settings that change play, the bindings, the console's history and the
// generator's seed come from its header; every frame's clock and window, and
// every poll's input, from its records. A journal that cannot be played
// (damaged, truncated, enormous, or from another build's versions) is refused
// with a line that says why, and the session runs live. After the last
// recorded frame the game quits (KILN_REPLAY_QUIT=1) or the player takes over.
// A replaying session writes none of the player's files at its end (settings,
// bindings, console history): what the journal set is not theirs.
//
// Hooks, in the order a session calls them: Prepare (Run, before Startup),
// AfterSettingsLoaded (Startup), TakeSessionSeed (StartSession), Begin
// (between StartSession and BeginSession), then per frame TakeFrame (the
// frame's timing) and EndFrame (after Render), and Finish (before
// EndSession). Main thread only, except FlushFromSignal and GetJournalPath,
// which the crash path may call.
#include "input/KInputMgr.h"
#include "input/journal/KJournalPlayer.h"
#include "input/journal/KJournalRecorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KApplication;

class KSessionJournal : public KInputPollHook {
public:
    static KSessionJournal& Instance();

    void Prepare(KApplication& app);
    void AfterSettingsLoaded(KApplication& app);
    uint32_t TakeSessionSeed();
    void Begin(KApplication& app);
    void TakeFrame(KApplication& app);
    void EndFrame(KApplication& app);
    void Finish(KApplication& app);
    void AfterPoll(KInputMgr& input, float dt) override;
    // A point after the render sort's draws (KPlatform::RandCheckpoint).
    void AtRandCheckpoint();
    // A draw sort's order (render/KDrawOrderHook.h).
    void AtDrawOrder(std::vector<int32_t>& order);

    // `record <file>`, `record stop`, `record` alone for where it stands.
    void RecordCommand(KApplication& app, const std::vector<std::string>& tokens);

    bool IsReplaying() const { return Player != nullptr; }
    // A journal was played in this session (even if the player took over since).
    bool WasReplayed() const { return Replayed; }
    // The replayed frame's window, while replaying; false otherwise.
    bool ReplayedFocus(bool& focused) const;
    bool ReplayedShown(bool& shown) const;
    bool ReplayedPointer(int32_t& x, int32_t& y) const;
    // Where the replay first went its own way; "" when it has not.
    std::string GetDivergence() const;
    bool IsRecording() const { return Recorder.IsRecording(); }
    // A whole copy of the journal so far, named after the moment, in the logs
    // folder, for a bug report to attach: the live file has no end record and
    // lacks the frames still held in memory, so it could not be replayed. The
    // copy's path, or "" when nothing is recorded or the copy cannot be made.
    std::string SaveCopyForReport(KApplication& app);

    // The session's journal file; "" when none is being written. Safe in a
    // signal handler (a plain buffer).
    static const char* GetJournalPath() noexcept;
    // Writes what is buffered and an end record marked as a crash. Async-signal-safe.
    static void FlushFromSignal() noexcept;

private:
    void StartRecording(KApplication& app);
    std::string DefaultJournalPath(KApplication& app, const char* name);
    KJournalHeader MakeHeader(KApplication& app);
    void ApplyHeader(KApplication& app);
    // Says how far it went; then, when the session goes on, quits or hands over.
    void EndReplay(KApplication& app, bool sessionGoesOn);
    void Refuse(const std::string& path, const std::string& why);
    void Say(const std::string& line);
    void PrintRecorderMessages();
    void SaveRequestedCopy();

    std::unique_ptr<KJournalPlayer> Player;
    std::string ReplayPath;
    bool ReplayQuit = false;
    bool Replayed = false;
    std::string Divergence; // of the replay that ended
    KPolledInput PollScratch;
    KJournalFrame ReplayFrame;
    bool HasReplayFrame = false;
    std::string RecordPath; // KILN_RECORD
    std::string CopyPath;   // `record <file>`, saved at `record stop`
    KJournalRecorder Recorder;
    uint32_t SessionSeed = 0;
    bool SeedTaken = false;
    std::vector<std::string> Pending; // lines said before the console existed
};
