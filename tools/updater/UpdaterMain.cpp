// kiln_updater: brings the installed game up to a newer release (see Updater.h).
//   kiln_updater <instruction file>
// The credentials come on standard input, user then password, one a line, so
// that they appear neither in the file nor on the command line. Logs to stderr
// and to updater.log beside the instruction file.
#include "tools/updater/Updater.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: kiln_updater <instruction file>  (user and password on standard input)\n");
        return KUpdaterUsage;
    }
    const std::filesystem::path instruction = argv[1];
    const UpdateCredentials credentials = ReadUpdateCredentials(stdin);
    UpdaterLog log(instruction.parent_path() / "updater.log");
    return RunUpdate(instruction, credentials, KILN_UPDATE_PUBLIC_KEY, log);
}
