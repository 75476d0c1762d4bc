#include "console/prompt/KCommandText.h"

#include "base/KText.h"

namespace {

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

// The index of the token naming the secret, or 0 when the line has none.
size_t SecretNameToken(std::string_view text, const std::vector<TokenSpan>& spans)
{
    if (spans.size() < 2 || !IsSettingCommand(text.substr(spans[0].Start, spans[0].Length)))
        return 0;
    // Token 1 is the variable of the short forms, token 2 of the sectioned ones.
    for (size_t index = 1; index <= 2 && index < spans.size(); ++index)
        if (KEqualsNoCase(text.substr(spans[index].Start, spans[index].Length), kSecretSetting))
            return index;
    return 0;
}

} // namespace

KTokens KSplitCommandLine(std::string_view text)
{
    KTokens tokens;
    for (const TokenSpan& span : SplitSpans(text))
        tokens.emplace_back(text.substr(span.Start, span.Length));
    return tokens;
}

bool KParseResolution(std::string_view text, int32_t& width, int32_t& height)
{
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

bool KIsSecretCommandLine(std::string_view text) { return SecretNameToken(text, SplitSpans(text)) != 0; }

std::string KMaskSecretCommandLine(std::string_view text)
{
    const std::vector<TokenSpan> spans = SplitSpans(text);
    const size_t name = SecretNameToken(text, spans);
    if (name == 0 || name + 1 >= spans.size())
        return std::string(text);
    std::string masked(text.substr(0, spans[name + 1].Start));
    masked += kMask;
    return masked;
}
