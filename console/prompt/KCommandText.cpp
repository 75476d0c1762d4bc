/*
 * Cuts a console line into tokens and decides how much of it may be shown when it mentions the
 * password setting. One span splitter serves both jobs: the tokens handed to a command, and the
 * masked echo, which needs positions in the typed text. Detection is a broad substring search,
 * while the exact set, unset or reset form is matched separately and decides what is joined or
 * shown beside the mask. The resolution parser stands apart, and no function here keeps state
 * between calls.
 */
#include "console/prompt/KCommandText.h"

#include "base/KText.h"

namespace {

constexpr std::string_view kSecretSection = "Network";
constexpr std::string_view kSecretSetting = "WebServicePassword";
constexpr std::string_view kMask = "****";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct TokenSpan {
    size_t Start = 0;
    size_t Length = 0;
};

std::vector<TokenSpan> SplitSpans(std::string_view text)
{
    std::vector<TokenSpan> spans;
    if (text.empty())
        return spans;
    size_t i = 0;
    // The body runs before the test, which is what yields the empty first token: " a" gives the
    // spans {0, 0} and {1, 1}. Trailing spaces are skipped before the test, so "a " gives one
    // span, not two.
    do {
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        spans.push_back({start, i - start});
        while (i < text.size() && text[i] == ' ')
            ++i;
    } while (i < text.size());
    return spans;
}

bool IsSettingCommand(std::string_view word)
{
    return KEqualsNoCase(word, "set") || KEqualsNoCase(word, "unset") || KEqualsNoCase(word, "reset");
}

bool MentionsSecret(std::string_view text)
{
    if (text.size() < kSecretSetting.size())
        return false;
    for (size_t at = 0; at + kSecretSetting.size() <= text.size(); ++at)
        if (KEqualsNoCase(text.substr(at, kSecretSetting.size()), kSecretSetting))
            return true;
    return false;
}

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

std::string_view Span(std::string_view text, const TokenSpan& span) { return text.substr(span.Start, span.Length); }

// The index of the token naming the secret in "set|unset|reset [Network]
// WebServicePassword ...", or 0 when the line is not of that form. Any other
// word before the name could be the password typed in the wrong place.
size_t SecretNameToken(std::string_view text, const std::vector<TokenSpan>& spans)
{
    if (spans.size() < 2 || !IsSettingCommand(Span(text, spans[0])))
        return 0;
    if (KEqualsNoCase(Span(text, spans[1]), kSecretSetting))
        return 1;
    if (spans.size() > 2 && KEqualsNoCase(Span(text, spans[1]), kSecretSection) &&
        KEqualsNoCase(Span(text, spans[2]), kSecretSetting))
        return 2;
    // Zero can mean "no match" because token 0 is the command word and never the name.
    return 0;
}

// After "set [section] WebServicePassword" the rest of the line is one value.
void JoinSecretValue(std::string_view text, std::vector<TokenSpan>& spans)
{
    const size_t name = SecretNameToken(text, spans);
    if (name == 0 || !KEqualsNoCase(Span(text, spans[0]), "set") || spans.size() <= name + 2)
        return;
    const TokenSpan& last = spans.back();
    const size_t start = spans[name + 1].Start;
    // In "set WebServicePassword my pass" the value starts at 23 and the last token at 26 with
    // length 4, so the joined length is 26 + 4 - 23 = 7. Spaces between the words stay as typed;
    // those after the last word are left out.
    spans[name + 1].Length = last.Start + last.Length - start;
    spans.resize(name + 2);
}

} // namespace

KTokens KSplitCommandLine(std::string_view text)
{
    std::vector<TokenSpan> spans = SplitSpans(text);
    JoinSecretValue(text, spans);
    KTokens tokens;
    for (const TokenSpan& span : spans)
        tokens.emplace_back(Span(text, span));
    return tokens;
}

bool KParseResolution(std::string_view text, int32_t& width, int32_t& height)
{
    // For "1280x720" the 1 reads the whole width, the digits up to the x are passed over, and the
    // 7 reads 720 and returns. The outputs are written only on success; "1280x" runs off the end
    // and leaves them untouched.
    bool haveWidth = false, haveSeparator = false;
    int32_t parsedWidth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (haveSeparator) {
                if (!haveWidth)
                    return false;
                width = parsedWidth;
                height = KParseLeadingInt(text.substr(i));
                return true;
            }
            if (!haveWidth) {
                parsedWidth = KParseLeadingInt(text.substr(i));
                haveWidth = true;
            }
        } else if ((c == 'x' || c == 'X') && i > 0 && !haveSeparator) {
            haveSeparator = true;
        } else {
            return false;
        }
    }
    return false;
}

bool KIsSecretCommandLine(std::string_view text) { return MentionsSecret(text); }

bool KIsSecretCommand(const KTokens& tokens)
{
    // The name holds no space, so splitting cannot cut it across two tokens.
    for (const std::string& token : tokens)
        if (MentionsSecret(token))
            return true;
    return false;
}

std::string KMaskSecretCommandLine(std::string_view text)
{
    if (!MentionsSecret(text))
        return std::string(text);
    // With a leading space the first span would be empty and the set form would not be recognised.
    const std::string_view line = Trimmed(text);
    const std::vector<TokenSpan> spans = SplitSpans(line);
    if (const size_t name = SecretNameToken(line, spans)) {
        std::string shown(line.substr(0, spans[name].Start + spans[name].Length));
        if (name + 1 < spans.size())
            shown.append(" ").append(kMask);
        return shown;
    }
    // Here the password could be any word, so "set Foo WebServicePassword abc" is shown as "set
    // ****".
    std::string shown;
    if (!spans.empty() && IsSettingCommand(Span(line, spans[0])))
        shown.append(Span(line, spans[0])).append(" ");
    return shown.append(kMask);
}

std::string KShownToken(const KTokens& tokens, size_t index)
{
    if (index >= tokens.size())
        return std::string();
    // The command word is shown at index 0 only: a later "set" may belong to the password.
    if (!KIsSecretCommand(tokens) || tokens[index].empty() || KEqualsNoCase(tokens[index], kSecretSetting) ||
        KEqualsNoCase(tokens[index], kSecretSection) || (index == 0 && IsSettingCommand(tokens[0])))
        return tokens[index];
    return std::string(kMask);
}
