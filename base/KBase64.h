#pragma once
// Standard Base64 (RFC 4648, "+/" alphabet, '=' padding), for the Basic
// credentials of the HTTP client.
#include <string>
#include <string_view>

std::string KBase64Encode(std::string_view bytes);
