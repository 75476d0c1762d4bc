#pragma once
// Names: every name the engine compares at run time is interned once into the
// process-wide name table and handled from then on as a 32-bit KNameId.
//
// Rules the table keeps:
// - Two texts get the same id exactly when they are equal ignoring the case of
//   ASCII letters; other bytes are compared as they are.
// - An id is bucket | (position << 10): the low 10 bits of the text's hash and
//   the entry's place in that bucket's chain. Ids depend on the order names
//   were first interned in this run, so they are never written to files.
// - Entries are never removed while the table lives, so an id keeps its text.
// - At most 255 characters of a name take part: a longer name is cut to 255
//   before hashing and comparing, so it always meets its own entry.
// - The null name is "NULL", interned first whenever the table is created.
// - Any thread may intern or ask for text; one mutex guards the chains and the
//   hash is computed outside it.
//
// Fixed names in code are held by KFixedName, which re-interns after the table
// was torn down and created again (tests run many engine lifetimes in one process).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

struct KNameId {
    uint32_t Value = 0;
    friend bool operator==(KNameId a, KNameId b) { return a.Value == b.Value; }
    friend bool operator!=(KNameId a, KNameId b) { return a.Value != b.Value; }
    friend bool operator<(KNameId a, KNameId b) { return a.Value < b.Value; }
};

class KNameTable {
public:
    static constexpr int BucketCount = 1024;
    static constexpr size_t MaxNameLength = 255;

    static KNameTable& Instance();
    static bool Exists();
    static void Destroy();
    // Bumped on every creation so cached ids can tell they belong to a dead table.
    static uint32_t Generation();

    static uint32_t Hash(std::string_view text);

    KNameId Intern(const char* text);
    KNameId Intern(std::string_view text);
    // The stored text, or null when no entry has that id.
    const char* TextOf(KNameId id) const;
    KNameId Null() const { return NullName; }

private:
    KNameTable();

    mutable std::mutex Lock;
    std::vector<std::unique_ptr<char[]>> Buckets[BucketCount];
    KNameId NullName;
};

KNameId KName(const char* text);
KNameId KName(std::string_view text);
// Text of an id, "" when the table has no such entry.
const char* KNameText(KNameId id);
KNameId KNullName();
// The id of the empty text: the global section of INI documents, the empty setting.
KNameId KEmptyName();

// A name used by code: interned on first use and kept, re-interned only when
// the name table was recreated since.
class KFixedName {
public:
    explicit constexpr KFixedName(const char* text) : Text(text) {}
    KNameId Id() const;
    operator KNameId() const { return Id(); }
    const char* GetText() const { return Text; }

private:
    const char* Text;
    mutable std::atomic<uint32_t> CachedGeneration{0};
    mutable std::atomic<uint32_t> CachedValue{0};
};
