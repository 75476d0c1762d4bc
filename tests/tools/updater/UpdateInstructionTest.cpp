// The updater reads the instruction file as the engine writes it, and refuses
// the whole update when any entry could reach outside the game's folder or
// would not read back the same from XML.
#include "tools/updater/UpdateInstruction.h"

#include <gtest/gtest.h>

namespace {

// Valid in itself, so a refusal in the tests that use it comes from the patchfile entries added
// after it.
const std::string kPatchInfo =
    "<patchinfo exe=\"mirelight\" remotepath=\"flume/\" localpath=\"/opt/game/\" host=\"127.0.0.1\" port=\"8080\" />\r\n"
    "\r\n";

// Pastes the values in without escaping them, so markup in a test case reaches the reader raw.
std::string PatchFile(const std::string& local, const std::string& remote)
{
    // Single quotes, so a double quote in a value reaches the check.
    return "<patchfile local='" + local + "' remote='" + remote + "' checksum=\"0123abcd\" />\r\n\r\n";
}

} // namespace

TEST(UpdateInstruction, ReadsTheDocumentTheEngineWrites)
{
    UpdateInstruction instruction;
    std::string error;
    ASSERT_TRUE(ReadUpdateInstruction(kPatchInfo + PatchFile("Flume.npk", "R2/Flume.npk") +
                                          PatchFile("Data/Sub.npk", "R3/Data/Sub.npk"),
                                      instruction, error))
        << error;
    EXPECT_EQ("mirelight", instruction.Exe);
    EXPECT_EQ("flume/", instruction.RemotePath);
    EXPECT_EQ("/opt/game/", instruction.LocalPath);
    EXPECT_EQ("127.0.0.1", instruction.Host);
    EXPECT_EQ(8080, instruction.Port);
    // Both entries are kept in the order of the document, with Local and Remote not mixed up.
    ASSERT_EQ(2u, instruction.Files.size());
    EXPECT_EQ("Data/Sub.npk", instruction.Files[1].Local);
    EXPECT_EQ("R3/Data/Sub.npk", instruction.Files[1].Remote);
}

TEST(UpdateInstruction, AnyUnsafeEntryRefusesTheUpdate)
{
    // Each row has one bad side and, where the other is filled, a good one, so both attributes are
    // shown to be checked. Data/../../Flume.npk steps back to the game's folder and then out of
    // it. Flume&amp;.npk is well-formed XML but stands for a name with a bare &, and a raw tab in
    // an attribute is read back as a space. Doubled or trailing slashes leave an empty path part.
    const std::pair<std::string, std::string> cases[] = {
        {"/etc/passwd", "R2/Flume.npk"},
        {"Flume.npk", "/R2/Flume.npk"},
        {"../Flume.npk", "R2/Flume.npk"},
        {"Data/../../Flume.npk", "R2/Flume.npk"},
        {"Flume.npk", "R2/../../secret"},
        {"..", "R2/Flume.npk"},
        {"Flu\"me.npk", "R2/Flume.npk"},
        {"Flume.npk", "R2/<Flume.npk"},
        {"Flume>.npk", "R2/Flume.npk"},
        {"Flume&amp;.npk", "R2/Flume.npk"},
        {"Flume.npk", "R2/Flu&me.npk"},
        {"Flu\tme.npk", "R2/Flume.npk"},
        {"Flume.npk", "R2/Flu\x01me.npk"},
        {"Data//Flume.npk", "R2/Flume.npk"},
        {"Flume.npk", "R2//Flume.npk"},
        {"Data/", "R2/Flume.npk"},
        {"Data\\Flume.npk", "R2/Flume.npk"},
        {"", "R2/Flume.npk"},
        {"Flume.npk", ""},
    };
    for (const auto& [local, remote] : cases) {
        SCOPED_TRACE("local " + local + " remote " + remote);
        UpdateInstruction instruction;
        std::string error;
        // A good entry stands before the bad one: the reader must refuse the document as a whole,
        // not skip the entry it dislikes.
        EXPECT_FALSE(ReadUpdateInstruction(kPatchInfo + PatchFile("Good.npk", "R2/Good.npk") + PatchFile(local, remote),
                                           instruction, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(UpdateInstruction, ThePatchInfoMustNameAPlainSource)
{
    // The second value is a word the error must contain. Ports 0 and 65536 lie just outside the
    // range 1 to 65535, and 80x starts with a valid number, so a reader that stopped at the first
    // non-digit would accept it. The remote path must be relative, end in a slash and not climb;
    // the local path must be absolute and not climb.
    const std::pair<const char*, const char*> cases[] = {
        {"<patchfile local=\"a\" remote=\"b\" />", "patchinfo"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/game/\" />", "host"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/game/\" host=\"a b\" />", "host"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/game/\" host=\"h\" port=\"0\" />", "port"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/game/\" host=\"h\" port=\"65536\" />", "port"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/game/\" host=\"h\" port=\"80x\" />", "port"},
        {"<patchinfo remotepath=\"flume\" localpath=\"/opt/game/\" host=\"h\" />", "remotepath"},
        {"<patchinfo remotepath=\"../flume/\" localpath=\"/opt/game/\" host=\"h\" />", "remotepath"},
        {"<patchinfo remotepath=\"/\" localpath=\"/opt/game/\" host=\"h\" />", "remotepath"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"opt/game/\" host=\"h\" />", "localpath"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"/opt/../etc/\" host=\"h\" />", "localpath"},
        {"<patchinfo remotepath=\"flume/\" localpath=\"C:\\Games\\\" host=\"h\" />", "localpath"},
    };
    for (const auto& [text, reason] : cases) {
        UpdateInstruction instruction;
        std::string error;
        EXPECT_FALSE(ReadUpdateInstruction(text, instruction, error)) << text;
        // Without this check a row could pass because the reader stumbled over something else in
        // it.
        EXPECT_NE(std::string::npos, error.find(reason)) << text << ": " << error;
    }
    UpdateInstruction instruction;
    std::string error;
    // Has neither exe, port nor any patchfile and is still accepted. A missing slash at the end of
    // localpath is added, while the same omission in remotepath is refused above.
    ASSERT_TRUE(ReadUpdateInstruction("<patchinfo remotepath=\"basegame/\" localpath=\"/opt/game\" host=\"h\" />",
                                      instruction, error))
        << error;
    EXPECT_EQ(80, instruction.Port) << "the service's usual port when none is given";
    EXPECT_EQ("/opt/game/", instruction.LocalPath);
}

TEST(UpdateInstruction, ALocalFileListedTwiceRefusesTheUpdate)
{
    UpdateInstruction instruction;
    std::string error;
    // The two entries name different sources for one target, so the result would depend on which
    // was installed last.
    EXPECT_FALSE(ReadUpdateInstruction(kPatchInfo + PatchFile("Flume.npk", "R2/Flume.npk") +
                                           PatchFile("Flume.npk", "R3/Flume.npk"),
                                       instruction, error));
    EXPECT_NE(std::string::npos, error.find("twice")) << error;
}
