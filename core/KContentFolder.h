#pragma once
// Where the program finds its content packages, decided once at start-up from
// the executable's own folder, so that no absolute path is built in and the
// same tree runs from a build folder, /usr, /usr/local, /opt or an unpacked
// archive.
//
// The executable's folder wins whenever it holds the marker package: a build
// tree and a flat unpacked folder keep the packages beside the program. Else
// the installed data folder, given relative to the executable's folder (for
// an installation, bin/ beside share/<game>/), when it holds the marker.
// Else the executable's folder after all, so a run with no packages anywhere
// reports the missing package where it always looked.
#include <string>

std::string KFindContentFolder(const std::string& executableFolder, const std::string& installedFromExecutable,
                               const char* marker);
