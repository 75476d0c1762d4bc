#pragma once
// The developer console's output side: any subsystem may print a line.
//
// Lines are kept (the newest 256) so the console can show them once its window
// exists, and echoed to standard output so scripted and headless runs see them.
// Lines are CP1252 text of at most 256 characters; longer ones are cut.
//
// Floors: this print side depends on nothing but the ground floor, so every
// subsystem - render, content and config included - may print. The console's
// typing, history, commands and drawing sit above input and render in their
// own files here and are never included by anything below them; render must
// never include them, or the two would close a circle.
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
