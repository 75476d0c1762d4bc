/*
 * Two scope holders undo in their destructors what their constructors did to the disk and the
 * environment, and two functions read and write whole files in binary, so bytes and line endings
 * pass unchanged.
 */
#pragma once
// Shared test helpers: a temporary folder that removes itself, an environment
// variable set for one scope, and whole-file reads.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class KTempFolder {
public:
    KTempFolder()
    {
        std::random_device random;
        // Two random numbers keep test processes that run at the same time out of each other's
        // folders.
        Path = std::filesystem::temp_directory_path() / ("kiln_test_" + std::to_string(random()) + "_" +
                                                         std::to_string(random()));
        std::filesystem::create_directories(Path);
    }
    ~KTempFolder()
    {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    KTempFolder(const KTempFolder&) = delete;
    KTempFolder& operator=(const KTempFolder&) = delete;

    const std::filesystem::path& GetPath() const { return Path; }
    std::string Str() const { return Path.string(); }

private:
    std::filesystem::path Path;
};

class KScopedEnv {
public:
    KScopedEnv(const char* name, const std::string& value) : Name(name)
    {
        const char* old = getenv(name);
        HadOld = old != nullptr;
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // HadOld tells an empty variable from an unset one.
        if (old)
            Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~KScopedEnv()
    {
        if (HadOld)
            setenv(Name.c_str(), Old.c_str(), 1);
        else
            unsetenv(Name.c_str());
    }
    KScopedEnv(const KScopedEnv&) = delete;
    KScopedEnv& operator=(const KScopedEnv&) = delete;

private:
    std::string Name;
    std::string Old;
    bool HadOld = false;
};

inline std::string KReadFileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void KWriteFileText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}
