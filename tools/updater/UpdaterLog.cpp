/*
 * Writes each line to stderr and, if the file opened, to the file too, flushing at once so that a
 * later crash cannot lose it.
 */
#include "tools/updater/UpdaterLog.h"

UpdaterLog::UpdaterLog(const std::filesystem::path& file) : File(fopen(file.c_str(), "w")) {}

UpdaterLog::~UpdaterLog()
{
    if (File)
        fclose(File);
}

void UpdaterLog::Line(const std::string& text)
{
    fprintf(stderr, "kiln_updater: %s\n", text.c_str());
    if (File) {
        fprintf(File, "%s\n", text.c_str());
        fflush(File);
    }
}
