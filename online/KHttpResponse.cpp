#include "online/KHttpResponse.h"

#include "base/KText.h"
#include "config/KIniParser.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

constexpr std::string_view HeaderEnd = "\r\n\r\n";
const KFixedName ContentLengthName("Content-Length");
const KFixedName TransferEncodingName("Transfer-Encoding");
const KFixedName ContentTypeName("Content-Type");

// A field given twice takes its last value, as a map filled in order would.
const char* FindField(const KHttpResponse& response, KNameId name)
{
    for (auto entry = response.Headers.rbegin(); entry != response.Headers.rend(); ++entry)
        if (entry->first == name)
            return KNameText(entry->second);
    return nullptr;
}

void AddHeader(const char* /*section*/, const char* key, const char* value, void* context)
{
    static_cast<KHttpResponse*>(context)->Headers.emplace_back(KName(key), KName(value));
}

int32_t ClampToInt32(size_t value) { return int32_t(std::min<size_t>(value, INT32_MAX)); }

// Leading digits in the given base; a number past the limit saturates at it,
// which the caller clamps to the bytes that arrived anyway.
size_t ReadUnsigned(std::string_view text, unsigned base)
{
    size_t value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && KAsciiLower(c) >= 'a' && KAsciiLower(c) <= 'f')
            digit = unsigned(KAsciiLower(c) - 'a' + 10);
        else
            break;
        if (value > (SIZE_MAX - digit) / base)
            return SIZE_MAX;
        value = value * base + digit;
    }
    return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && KEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsTextType(const char* contentType)
{
    return contentType && (StartsWithNoCase(contentType, "text/") || KEqualsNoCase(contentType, "application/xml"));
}

// The first chunk of a chunked body: its size line, then that many bytes. A
// size line without its CRLF was cut off, so there is no body.
std::string_view FirstChunk(std::string_view rest)
{
    size_t lineEnd = rest.find("\r\n");
    if (lineEnd == std::string_view::npos)
        return {};
    size_t length = ReadUnsigned(rest.substr(0, lineEnd), 16);
    rest.remove_prefix(lineEnd + 2);
    return rest.substr(0, std::min(length, rest.size()));
}

std::string_view ExtractBody(const KHttpResponse& response, std::string_view rest)
{
    if (const char* length = FindField(response, ContentLengthName))
        return rest.substr(0, std::min(ReadUnsigned(length, 10), rest.size()));
    const char* encoding = FindField(response, TransferEncodingName);
    if (encoding && KEqualsNoCase(encoding, "chunked"))
        return FirstChunk(rest);
    return rest;
}

} // namespace

const char* KHttpResponse::FindHeader(const char* name) const { return FindField(*this, KName(name)); }

bool ParseHttpResponse(const char* data, size_t size, KHttpResponse& response)
{
    response = KHttpResponse{};
    if (!data)
        return false;
    std::string_view received(data, size);
    response.ReceivedLength = ClampToInt32(size);
    size_t end = received.find(HeaderEnd);
    if (end == std::string_view::npos)
        return false;
    size_t headerLength = end + HeaderEnd.size();
    response.HeaderLength = ClampToInt32(headerLength);
    ParseIni(data, headerLength, AddHeader, &response);
    response.IsText = IsTextType(FindField(response, ContentTypeName));
    response.Body = std::string(ExtractBody(response, received.substr(headerLength)));
    return true;
}
