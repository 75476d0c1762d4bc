#pragma once
// KCommandCatalog: the engine's console commands as the player is told about
// them: the words `help` lists, one line each, and the words Tab completes.
// The command table itself (core/KApplicationCommands.cpp) decides what runs;
// a test keeps the two in step.
#include <string>
#include <vector>

struct KCommandInfo {
    // Every word that runs the command, the one help names first; null-ended.
    const char* Words[5];
    const char* Arguments; // "" when it takes none
    const char* Help;
};

class KCommandCatalog {
public:
    static const std::vector<KCommandInfo>& GetCommands();
    // Every word of every command, synonyms too, in the table's order.
    static std::vector<std::string> GetWords();
    // The command's help line: "quit, exit, end, close: end the game".
    static std::string HelpLine(const KCommandInfo& command);
};
