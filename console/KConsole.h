#pragma once
// console/: the developer console.
//
// Two floors live here. KConsole (this file) is the output side: any
// subsystem may print a line. Lines are kept (the newest 256) so the console
// can show them once its window exists - a line printed while the console is
// closed is there when it opens - and echoed to standard output so scripted
// and headless runs see them. Lines are CP1252 text of at most 256
// characters; longer ones are cut. It depends on nothing but the ground
// floor, so every subsystem - render, content and config included - may print.
//
// prompt/ is the console the player types into: KConsolePrompt (owned by the
// application, opened with the key left of 1, pausing the game while open),
// its line (KConsoleLine), its US key table (KConsoleKeys), the history of 24
// distinct lines kept in ConsoleMemory.txt (KConsoleHistory) and the text of
// commands (KCommandText: tokens, resolutions, the masked password setting).
// The command table itself is the application's ExecuteCommand
// (core/KApplicationCommands.cpp), which a game extends. prompt/ sits above
// input and render and is never included by anything below them; render must
// never include it, or the two would close a circle.
//
// Typed text is printed as a %s argument, never as a format. Printing takes a
// lock, so any thread may print; everything in prompt/ is main thread only.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

class KConsole {
public:
    static constexpr size_t MaxLineLength = 256;
    static constexpr size_t KeptLines = 256;

    static void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void PrintV(const char* format, va_list args);
    // The kept lines, oldest first.
    static std::vector<std::string> RecentLines();
    static void ClearLines();
    // Counts every change to the kept lines, so a reader copies them only
    // when they changed.
    static uint64_t Generation();
    // The newest count lines into rows of lineSize bytes, newest in the last
    // row; rows without a line become empty. Copies, never allocates.
    static void CopyNewest(char* rows, size_t lineSize, size_t count);
    // Standard output echo; tests turn it off to keep their output readable.
    static void SetEcho(bool echo);
};
