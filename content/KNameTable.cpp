/*
 * Gives each distinct name a number in one process-wide table, so later comparisons are integer
 * comparisons. Interning hashes the text to a chain, searches that chain and appends on a miss;
 * looking up text splits the number back into chain and position. Names held by code cache their
 * number together with the table's generation and intern again once the generation has moved on.
 */
#include "content/KNameTable.h"

#include "base/KText.h"

#include <cstring>

namespace {

std::mutex g_InstanceLock;
KNameTable* g_Instance = nullptr;
std::atomic<uint32_t> g_Generation{0};

std::string_view Clip(std::string_view text)
{
    return text.size() > KNameTable::MaxNameLength ? text.substr(0, KNameTable::MaxNameLength) : text;
}

} // namespace

KNameTable& KNameTable::Instance()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    if (!g_Instance) {
        g_Instance = new KNameTable();
        g_Generation.fetch_add(1, std::memory_order_release);
    }
    return *g_Instance;
}

bool KNameTable::Exists()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    return g_Instance != nullptr;
}

void KNameTable::Destroy()
{
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    delete g_Instance;
    g_Instance = nullptr;
}

uint32_t KNameTable::Generation() { return g_Generation.load(std::memory_order_acquire); }

KNameTable::KNameTable() { NullName = Intern("NULL"); }

uint32_t KNameTable::Hash(std::string_view text)
{
    uint32_t h = 5381;
    for (char c : Clip(text)) {
        // Bytes are signed here, so 0xE9 is -23 and is sign-extended before the add. "A" and "a"
        // both give 5381 * 33 + 97 = 177670, which is bucket 518.
        int8_t b = int8_t(c);
        if (b >= 'A' && b <= 'Z')
            b = int8_t(b + 32);
        h = h * 33u + uint32_t(int32_t(b));
    }
    return h;
}

KNameId KNameTable::Intern(const char* text)
{
    if (!text)
        return NullName;
    return Intern(std::string_view(text));
}

KNameId KNameTable::Intern(std::string_view text)
{
    text = Clip(text);
    uint32_t bucket = Hash(text) & (BucketCount - 1);

    // Search and append share one lock, so two threads cannot both miss and store the same name
    // twice. The first name in bucket 518 gets id 518, the second 518 + 1024 = 1542.
    std::lock_guard<std::mutex> guard(Lock);
    auto& chain = Buckets[bucket];
    for (size_t position = 0; position < chain.size(); ++position)
        if (KEqualsNoCase(chain[position].get(), text))
            return KNameId{bucket | uint32_t(position << 10)};

    auto stored = std::make_unique<char[]>(text.size() + 1);
    memcpy(stored.get(), text.data(), text.size());
    stored[text.size()] = '\0';
    chain.push_back(std::move(stored));
    return KNameId{bucket | uint32_t((chain.size() - 1) << 10)};
}

const char* KNameTable::TextOf(KNameId id) const
{
    uint32_t bucket = id.Value & (BucketCount - 1);
    size_t position = id.Value >> 10;
    std::lock_guard<std::mutex> guard(Lock);
    const auto& chain = Buckets[bucket];
    // The pointer stays good after the lock is released: a growing chain moves the owning
    // pointers, not the characters. It dies with the table.
    return position < chain.size() ? chain[position].get() : nullptr;
}

KNameId KName(const char* text) { return KNameTable::Instance().Intern(text); }
KNameId KName(std::string_view text) { return KNameTable::Instance().Intern(text); }

const char* KNameText(KNameId id)
{
    const char* text = KNameTable::Instance().TextOf(id);
    return text ? text : "";
}

KNameId KNullName() { return KNameTable::Instance().Null(); }

KNameId KEmptyName()
{
    static const KFixedName empty("");
    return empty;
}

KNameId KFixedName::Id() const
{
    uint32_t generation = KNameTable::Generation();
    // Generation 0 means no table was ever created; it equals the cache's initial value, so
    // without this test an unfilled id would be returned.
    if (generation == 0 || CachedGeneration.load(std::memory_order_acquire) != generation) {
        KNameId id = KName(Text);
        // Creating the table may have moved the generation on; read it after.
        CachedValue.store(id.Value, std::memory_order_relaxed);
        // Stored last with release, so a thread that sees the new generation also sees the id
        // stored before it.
        CachedGeneration.store(KNameTable::Generation(), std::memory_order_release);
        return id;
    }
    return KNameId{CachedValue.load(std::memory_order_relaxed)};
}
