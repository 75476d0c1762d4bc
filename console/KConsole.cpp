/*
 * Keeps the newest lines in one shared queue that printing threads fill and readers copy from. One
 * lock guards the lines, the echo flag and the generation, so the count moves together with the
 * lines, and readers get copies rather than references into the queue.
 */
#include "console/KConsole.h"

#include "base/KText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

std::mutex g_Lock;
std::deque<std::string> g_Lines;
bool g_Echo = true;
uint64_t g_Generation = 0;

} // namespace

void KConsole::PrintV(const char* format, va_list args)
{
    char line[MaxLineLength + 1];
    // Formatted before the lock is taken, so this work holds up no other thread.
    KFormatV(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Lines.emplace_back(line);
    if (g_Lines.size() > KeptLines)
        g_Lines.pop_front();
    ++g_Generation;
    if (g_Echo) {
        // Echoed under the lock, so lines printed here reach standard output in the order they are
        // kept.
        fputs(line, stdout);
        fputc('\n', stdout);
    }
}

void KConsole::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

std::vector<std::string> KConsole::RecentLines()
{
    std::lock_guard<std::mutex> guard(g_Lock);
    return std::vector<std::string>(g_Lines.begin(), g_Lines.end());
}

void KConsole::ClearLines()
{
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Lines.clear();
    ++g_Generation;
}

uint64_t KConsole::Generation()
{
    std::lock_guard<std::mutex> guard(g_Lock);
    return g_Generation;
}

void KConsole::CopyNewest(char* rows, size_t lineSize, size_t count)
{
    if (!rows || lineSize == 0)
        return;
    std::lock_guard<std::mutex> guard(g_Lock);
    const size_t kept = std::min(count, g_Lines.size());
    const size_t empty = count - kept;
    for (size_t row = 0; row < count; ++row) {
        char* line = rows + row * lineSize;
        line[0] = '\0';
        if (row < empty)
            continue;
        const std::string& text = g_Lines[g_Lines.size() - kept + (row - empty)];
        const size_t length = std::min(text.size(), lineSize - 1);
        memcpy(line, text.data(), length);
        line[length] = '\0';
    }
}

void KConsole::SetEcho(bool echo)
{
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Echo = echo;
}
