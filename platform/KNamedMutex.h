#pragma once
// Mutexes found by name, so requests of one kind serialise across threads
// without sharing a pointer. Process-local: two processes do not see each other.
#include <mutex>
#include <string>

class KNamedMutex {
public:
    // The mutex of that name, created on first use; it lives until the process ends.
    static std::mutex& Get(const std::string& name);
};
