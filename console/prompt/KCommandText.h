#pragma once
// The text of console commands: splitting a line into tokens, reading a
// resolution, and recognising lines that carry a secret.
//
// Tokens end at every run of spaces; a leading space gives an empty first
// token and any other character (tabs too) belongs to its token, so a value
// can never hold a space, with one exception: after "set [Network]
// WebServicePassword" the rest of the line is the value, so a password may
// hold spaces and none of it is mistaken for a setting's name.
//
// Any line that mentions WebServicePassword, in any case and anywhere (a
// near-miss form, a line typed with a leading space), is a secret: its echo
// shows "****" for everything that could be the password, errors about it show
// "****" for every word but the command and the setting's section and name,
// and it is never kept in the history or its file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using KTokens = std::vector<std::string>;

KTokens KSplitCommandLine(std::string_view text);

// "1280x720": the width's first digit starts a decimal number (saturating),
// an 'x' or 'X' that is not the first character separates, and the height's
// first digit ends the scan. Anything else before that makes the text invalid.
bool KParseResolution(std::string_view text, int32_t& width, int32_t& height);

bool KIsSecretCommandLine(std::string_view text);
bool KIsSecretCommand(const KTokens& tokens);
// The line as the console may show it. A secret line comes back trimmed:
// "set|unset|reset [Network] WebServicePassword" as typed, then "****" when
// anything follows; any other secret line as its command word, when that is
// set, unset or reset, and "****". Other lines come back as they are.
std::string KMaskSecretCommandLine(std::string_view text);
// Token index as an error message may show it: in a secret command every
// token but set, unset or reset as the command word and the secret's section
// and name is "****".
std::string KShownToken(const KTokens& tokens, size_t index);
