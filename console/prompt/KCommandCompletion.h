#pragma once
// KCommandCompletion: what Tab does to the console's line.
//
// The word at the end of the line is completed: the command word first; after
// set, unset or reset a section name or a setting of the global section; after
// a section, one of that section's settings. Names match ignoring case and
// come back spelled as they are registered. One match completes the word and
// adds a space; several extend it to what they share and are listed for the
// player; none leaves the line as it is.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The settings' names, as the registry writes them into Config.ini.
struct KSettingNames {
    std::vector<std::string> Global;
    std::vector<std::pair<std::string, std::vector<std::string>>> Sections;

    // From INI text: "[Section]" headers and "Key: value" entries.
    static KSettingNames FromIniText(std::string_view text);
};

class KCommandCompletion {
public:
    struct Result {
        std::string Line;
        std::vector<std::string> Choices; // more than one name matched
    };

    static Result Complete(std::string_view line, const std::vector<std::string>& commands,
                           const KSettingNames& settings);
    // Whether completing this line needs the settings' names (Tab asks for
    // them only then: they are read from the whole registry).
    static bool WantsSettings(std::string_view line);
};
