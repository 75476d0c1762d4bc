#pragma once
// The text of console commands: splitting a line into tokens, reading a
// resolution, and recognising lines that carry a secret.
//
// Tokens end at every run of spaces; a leading space gives an empty first
// token and any other character (tabs too) belongs to its token, so a value
// can never hold a space.
//
// A set, unset or reset line that names WebServicePassword is a secret: its
// echo shows what follows the name as "****", and it is never kept in the
// history or its file.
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
// The line as the console may show it: what follows the secret's name
// replaced by "****". Other lines come back as they are.
std::string KMaskSecretCommandLine(std::string_view text);
