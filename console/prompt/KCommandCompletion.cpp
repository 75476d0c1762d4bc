/*
 * Completes the last word of a console line from the command words or, after a setting command,
 * from section and key names. SplitLine cuts the line, Candidates picks a list by the position of
 * the word, Matches filters it by prefix, and Complete finishes the word or extends it to what the
 * matches share. The setting names come from FromIniText, which reads them out of ini text and
 * ignores the values.
 */
#include "console/prompt/KCommandCompletion.h"

#include "base/KText.h"

namespace {

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && KEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsSettingCommand(std::string_view word)
{
    return KEqualsNoCase(word, "set") || KEqualsNoCase(word, "unset") || KEqualsNoCase(word, "reset");
}

// The words before the one being completed, and that word ("" after a space).
struct LineWords {
    // Views into the line given to SplitLine, so that text must outlive them.
    std::vector<std::string_view> Before;
    std::string_view Last;
    size_t LastStart = 0;
};

LineWords SplitLine(std::string_view line)
{
    // "set Aud" gives "set" before and "Aud" last, starting at 4; "set " gives the same start with
    // an empty last word, which matches each candidate.
    LineWords words;
    size_t i = 0;
    while (true) {
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i == line.size()) {
            words.Last = line.substr(start);
            words.LastStart = start;
            return words;
        }
        words.Before.push_back(line.substr(start, i - start));
        while (i < line.size() && line[i] == ' ')
            ++i;
    }
}

const std::vector<std::string>* SectionKeys(const KSettingNames& settings, std::string_view section)
{
    for (const auto& [name, keys] : settings.Sections)
        if (KEqualsNoCase(name, section))
            return &keys;
    return nullptr;
}

std::vector<std::string> Candidates(const LineWords& words, const std::vector<std::string>& commands,
                                    const KSettingNames& settings)
{
    if (words.Before.empty())
        return commands;
    if (!IsSettingCommand(words.Before[0]))
        return {};
    if (words.Before.size() == 1) {
        std::vector<std::string> names;
        for (const auto& section : settings.Sections)
            names.push_back(section.first);
        names.insert(names.end(), settings.Global.begin(), settings.Global.end());
        return names;
    }
    // A second word that names no section, such as a global key, gets no offers, since a value
    // follows it.
    if (words.Before.size() == 2)
        if (const std::vector<std::string>* keys = SectionKeys(settings, words.Before[1]))
            return *keys;
    return {};
}

std::vector<std::string> Matches(const std::vector<std::string>& candidates, std::string_view word)
{
    std::vector<std::string> matches;
    for (const std::string& candidate : candidates) {
        if (!StartsWithNoCase(candidate, word))
            continue;
        // A section and a global key may share a name; listed twice, it would look like a choice
        // and Complete would not finish the word.
        bool known = false;
        for (const std::string& match : matches)
            known = known || KEqualsNoCase(match, candidate);
        if (!known)
            matches.push_back(candidate);
    }
    return matches;
}

size_t SharedLength(const std::vector<std::string>& matches)
{
    // matches must not be empty. "reset" and "resetrenderer" share 5 characters, so "res" grows to
    // "reset" with both as choices.
    size_t length = matches[0].size();
    for (const std::string& match : matches) {
        size_t same = 0;
        while (same < length && same < match.size() && KAsciiLower(match[same]) == KAsciiLower(matches[0][same]))
            ++same;
        length = same;
    }
    return length;
}

} // namespace

KSettingNames KSettingNames::FromIniText(std::string_view text)
{
    KSettingNames names;
    std::vector<std::string>* keys = &names.Global;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // In "[Audio]" the bracket closes at 6, which leaves 5 characters; without one the
            // name runs to the end of the line.
            const size_t close = line.find(']');
            names.Sections.emplace_back(std::string(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)),
                                        std::vector<std::string>());
            // Set anew for each header, because adding to Sections may move the older entries and
            // leave the previous pointer dangling.
            keys = &names.Sections.back().second;
            continue;
        }
        // The first of either sign ends the key; later ones belong to the value.
        const size_t colon = line.find_first_of(":=");
        if (colon != std::string_view::npos && colon > 0)
            keys->emplace_back(Trim(line.substr(0, colon)));
    }
    return names;
}

bool KCommandCompletion::WantsSettings(std::string_view line)
{
    const LineWords words = SplitLine(line);
    // "set" is still a command being typed, while "set " asks for names. Complete looks at the
    // settings for these lines only.
    return !words.Before.empty() && IsSettingCommand(words.Before[0]);
}

KCommandCompletion::Result KCommandCompletion::Complete(std::string_view line, const std::vector<std::string>& commands,
                                                        const KSettingNames& settings)
{
    Result result;
    result.Line = std::string(line);
    const LineWords words = SplitLine(line);
    const std::vector<std::string> matches = Matches(Candidates(words, commands, settings), words.Last);
    if (matches.empty())
        return result;
    // What comes before the last word stays as typed; the word itself takes the spelling of the
    // first match.
    result.Line = std::string(line.substr(0, words.LastStart));
    if (matches.size() == 1) {
        result.Line.append(matches[0]).append(" ");
        return result;
    }
    result.Line.append(matches[0].substr(0, SharedLength(matches)));
    result.Choices = matches;
    return result;
}
