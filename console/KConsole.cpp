#include "console/KConsole.h"

#include "base/KText.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

std::mutex g_Lock;
std::deque<std::string> g_Lines;
bool g_Echo = true;

} // namespace

void KConsole::PrintV(const char* format, va_list args)
{
    char line[MaxLineLength + 1];
    KFormatV(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Lines.emplace_back(line);
    if (g_Lines.size() > KeptLines)
        g_Lines.pop_front();
    if (g_Echo) {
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
}

void KConsole::SetEcho(bool echo)
{
    std::lock_guard<std::mutex> guard(g_Lock);
    g_Echo = echo;
}
