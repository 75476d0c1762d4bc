/*
 * Holds the command words, arguments and help texts in one table, and turns them into the word
 * list for completion and the lines for help. GetWords and HelpLine both read an entry's words up
 * to the null that ends them. Nothing here runs a command.
 */
#include "console/prompt/KCommandCatalog.h"

const std::vector<KCommandInfo>& KCommandCatalog::GetCommands()
{
    // Built on the first call and kept until the program ends, so references to it stay good.
    // Words has five places and one must hold the closing null: four words, as for quit, are the
    // limit, and the places left over in shorter entries are null.
    static const std::vector<KCommandInfo> commands = {
        {{"help"}, "", "list the commands"},
        {{"quit", "exit", "end", "close"}, "", "end the game"},
        {{"set"}, "[section] variable value", "change a setting; the value \"default\" restores it"},
        {{"unset", "reset"}, "[section] variable", "restore a setting's default"},
        {{"setres"}, "1280x720", "set the resolution of the current display mode"},
        {{"screenshot"}, "", "save a picture of the screen in Screenshots"},
        {{"slomo"}, "0..10", "scale the game's time (1 is normal speed)"},
        {{"record"}, "<file> | stop", "save the session's input journal as file (in Logs) at \"record stop\""},
        {{"clear", "cls"}, "", "empty the console's lines and its history"},
        {{"resetrenderer"}, "", "apply the display mode again"},
        {{"dumpstrings", "dumpstringtable"}, "", "write the string tables into Localization"},
        {{"dumpcontent", "dumpallcontent"}, "", "extract every package into Content Dump"},
        {{"edit", "editmode", "editor"}, "", "switch edit mode on or off, where the game allows it"},
        {{"bug", "bugreport", "reportbug"}, "", "open the bug report window"},
        {{"donotpatch"}, "", "apply no downloaded update when the game ends"},
        {{"browser"}, "", "open the server browser (the server is set by ServerAddress and ServerPort)"},
        {{"crash", "softcrash"}, "", "raise a fault that is caught; the game goes on"},
        {{"hardcrash"}, "", "raise a fault that ends the game through the crash path"},
    };
    return commands;
}

std::vector<std::string> KCommandCatalog::GetWords()
{
    std::vector<std::string> words;
    for (const KCommandInfo& command : GetCommands())
        for (const char* const* word = command.Words; *word; ++word)
            words.emplace_back(*word);
    return words;
}

std::string KCommandCatalog::HelpLine(const KCommandInfo& command)
{
    std::string line;
    for (const char* const* word = command.Words; *word; ++word) {
        if (word != command.Words)
            line += ", ";
        line += *word;
    }
    // Without arguments no blank goes before the colon: "help: list the commands", but "setres
    // 1280x720: set the resolution of the current display mode".
    if (command.Arguments[0] != '\0')
        line.append(" ").append(command.Arguments);
    return line.append(": ").append(command.Help);
}
