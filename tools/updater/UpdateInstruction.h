#pragma once
// The instruction file the engine writes for the updater (LocalPatchInfo.xml):
//   <patchinfo exe="mirelight" remotepath="flume/" localpath="/abs/game/folder/"
//              host="127.0.0.1" port="8080" />
//   <patchfile local="Flume.npk" remote="R2/Flume.npk" checksum="0123abcd" />
// The engine drops entries it could not write safely; the updater checks them
// again, since the file lies in a folder other programs of the user can write
// to. One bad entry refuses the whole update: installing part of a release
// would leave a game that matches no release.
//
// The XOR checksums are read past: the signed manifest's SHA-256 sums decide.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UpdateFile {
    // Relative to LocalPath.
    std::string Local;
    // Relative to the project's folder on the service.
    std::string Remote;
};

struct UpdateInstruction {
    std::string Exe;
    // The project id and '/': "flume/".
    std::string RemotePath;
    // The game's folder, absolute, with a trailing '/'.
    std::string LocalPath;
    std::string Host;
    uint16_t Port = 80;
    std::vector<UpdateFile> Files;
};

// A local or remote value the updater may join to its folder: reads back the
// same from XML (KXmlIsPlainValue) and passes IsSafeUpdatePath.
bool IsSafeInstructionPath(std::string_view value);

// Reads the document; false, naming the first fault, when the first element is
// not "patchinfo", an attribute it needs is missing or unsafe, or a patchfile
// entry is unsafe or names a local file twice.
bool ReadUpdateInstruction(std::string_view text, UpdateInstruction& instruction, std::string& error);
