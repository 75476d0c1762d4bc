#pragma once
// The frame string pool: FormatTemp hands out formatted strings that stay valid
// until the next frame begins, so callers never free them.
//
// Any thread may format while the main thread flushes. The pool keeps two
// generations: a flush frees the strings of the frame before last and moves
// the current ones aside, so a string formatted on another thread just before
// a flush is still valid when that thread uses it.
#include <cstdarg>
#include <mutex>
#include <vector>

class KFrameStrings {
public:
    static KFrameStrings& Instance();
    static bool Exists();
    static void Destroy();

    ~KFrameStrings();
    const char* Format(const char* format, va_list args);
    // Format on the process's pool, safe against the pool's teardown on
    // another thread (FormatTemp's path: any thread may call it).
    static const char* FormatPooled(const char* format, va_list args);
    void Flush();
    size_t LiveCount() const;

private:
    mutable std::mutex Lock;
    std::vector<char*> Current;
    std::vector<char*> Previous;
};

const char* FormatTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));
