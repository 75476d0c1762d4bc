/*
 * Formats text into malloc'd buffers and pools them for two generations: one Flush moves a string
 * from Current to Previous, and the next frees it. FormatTemp goes through FormatPooled, which
 * creates the pool on first use. g_InstanceLock guards the pool's existence and Lock guards its
 * two lists; where both are held, g_InstanceLock is taken first.
 */
#include "base/KFrameStrings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::mutex g_InstanceLock;
KFrameStrings* g_Instance = nullptr;
} // namespace

KFrameStrings& KFrameStrings::Instance()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    if (!g_Instance)
        g_Instance = new KFrameStrings();
    return *g_Instance;
}

bool KFrameStrings::Exists()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    return g_Instance != nullptr;
}

// Frees the strings of both generations, so every pointer handed out by this pool dies here; a
// later Instance or FormatPooled starts a new pool.
void KFrameStrings::Destroy()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    delete g_Instance;
    g_Instance = nullptr;
}

KFrameStrings::~KFrameStrings()
{
    for (char* text : Current)
        free(text);
    for (char* text : Previous)
        free(text);
}

namespace {

// The formatted text in a new buffer of exactly its size; null when out of memory.
char* FormatToBuffer(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // An empty result or a format error still gets one byte, for the terminator.
    size_t size = needed > 0 ? size_t(needed) + 1 : 1;
    char* text = static_cast<char*>(malloc(size));
    if (!text)
        return nullptr;
    text[0] = '\0';
    if (needed > 0)
        vsnprintf(text, size, format, args);
    return text;
}

} // namespace

const char* KFrameStrings::Format(const char* format, va_list args)
{
    char* text = FormatToBuffer(format, args);
    if (!text)
        return "";
    std::lock_guard<std::mutex> guard(Lock);
    Current.push_back(text);
    return text;
}

const char* KFrameStrings::FormatPooled(const char* format, va_list args)
{
    // Formatting needs no lock, since no other thread can see the buffer until it is appended.
    char* text = FormatToBuffer(format, args);
    if (!text)
        return "";
    // The instance lock is held until the buffer is in the pool: a teardown on
    // the main thread cannot free the pool between the lookup and the append.
    std::lock_guard<std::mutex> instanceGuard(g_InstanceLock);
    if (!g_Instance)
        g_Instance = new KFrameStrings();
    std::lock_guard<std::mutex> guard(g_Instance->Lock);
    g_Instance->Current.push_back(text);
    return text;
}

void KFrameStrings::Flush()
{
    std::lock_guard<std::mutex> guard(Lock);
    for (char* text : Previous)
        free(text);
    Previous.clear();
    // Previous has just been emptied, so the swap also leaves Current empty for the new frame.
    Previous.swap(Current);
}

size_t KFrameStrings::LiveCount() const
{
    std::lock_guard<std::mutex> guard(Lock);
    return Current.size() + Previous.size();
}

const char* FormatTemp(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = KFrameStrings::FormatPooled(format, args);
    va_end(args);
    return text;
}
