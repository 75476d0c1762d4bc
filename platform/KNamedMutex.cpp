/*
 * Looks a mutex up by name under a registry lock that is released before the caller locks the
 * result.
 */
#include "platform/KNamedMutex.h"

#include <map>
#include <memory>

std::mutex& KNamedMutex::Get(const std::string& name)
{
    static std::mutex registryLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> registry;
    std::lock_guard<std::mutex> guard(registryLock);
    auto& slot = registry[name];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}
