/*
 * Puts a platform journal file behind the sink interface. KOpenJournalFile opens the file and
 * returns an adapter that owns it and forwards each call unchanged; offsets come from the caller
 * and no position is kept here.
 */
#include "input/journal/KJournalSink.h"

#include "platform/KPlatformJournalFile.h"

namespace {

class KJournalFileSink : public KJournalSink {
public:
    explicit KJournalFileSink(std::unique_ptr<KPlatformJournalFile> file) : File(std::move(file)) {}
    bool WriteAt(const void* data, size_t size, uint64_t offset, std::string& error) override
    {
        return File->WriteAt(data, size, offset, error);
    }
    bool WriteAtFromSignal(const void* data, size_t size, uint64_t offset) noexcept override
    {
        return File->WriteAtFromSignal(data, size, offset);
    }
    bool ReadAt(void* data, size_t size, uint64_t offset) override { return File->ReadAt(data, size, offset); }
    bool Close(std::string& error) override { return File->Close(error); }

private:
    std::unique_ptr<KPlatformJournalFile> File;
};

} // namespace

std::unique_ptr<KJournalSink> KOpenJournalFile(const std::string& path, bool replace, std::string& error)
{
    // The recorder's copies pass replace as false, so saving onto an existing name fails here
    // instead of overwriting it.
    auto file = KPlatformJournalFile::Open(
        path, replace ? KPlatformJournalFile::Mode::Replace : KPlatformJournalFile::Mode::CreateNew, error);
    if (!file)
        return nullptr;
    return std::make_unique<KJournalFileSink>(std::move(file));
}
