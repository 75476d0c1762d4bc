#pragma once
// Content text is single-byte CP1252; SDL, the window manager and ImGui speak
// UTF-8. Text is converted at those borders and nowhere else.
#include <string>
#include <string_view>

namespace KPlatform {

std::string Cp1252ToUtf8(std::string_view text);
// Characters CP1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);

} // namespace KPlatform
