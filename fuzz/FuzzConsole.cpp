// The console's outside text: the history file (ConsoleMemory.txt, which a
// person may edit) and typed command lines, split, masked, completed and read
// as resolutions. Whatever was read, the history the console writes back is a
// history file again (a link is written through only to such a file).
#include "fuzz/KFuzzTarget.h"

#include "config/KIniFile.h"
#include "console/prompt/KCommandCatalog.h"
#include "console/prompt/KCommandCompletion.h"
#include "console/prompt/KCommandText.h"
#include "console/prompt/KConsoleHistory.h"

#include <cstring>
#include <string_view>

KILN_FUZZ_TARGET(Console)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KIniFile file;
    file.Parse(text.data(), text.size());
    KConsoleHistory history;
    history.Load(file);
    for (int32_t slot = 0; slot < KConsoleHistory::SlotCount; ++slot)
        if (strlen(history.GetSlot(slot)) > size_t(KConsoleHistory::MaxLength))
            __builtin_trap();
    history.BrowseUp();
    history.BrowseDown();

    const std::string_view line = text.substr(0, text.find('\n'));
    const KTokens tokens = KSplitCommandLine(line);
    // Only a password, the rest of its line, may hold a space.
    for (size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].find(' ') != std::string::npos && !(KIsSecretCommand(tokens) && i + 1 == tokens.size()))
            __builtin_trap();
    history.Remember(std::string(line).c_str());
    if (!KConsoleHistory::IsHistoryText(history.ToText()))
        __builtin_trap();
    const std::string shown = KMaskSecretCommandLine(line);
    if (KIsSecretCommandLine(line) && shown.size() > line.size() + 4)
        __builtin_trap();
    const KSettingNames names = KSettingNames::FromIniText(text);
    const KCommandCompletion::Result completed = KCommandCompletion::Complete(line, KCommandCatalog::GetWords(), names);
    // A completion only ever lengthens the word being typed.
    if (completed.Line.size() < line.size() || completed.Choices.size() == 1)
        __builtin_trap();
    int32_t width = -1, height = -1;
    if (KParseResolution(line, width, height) && (width < 0 || height < 0))
        __builtin_trap();
    return 0;
}
