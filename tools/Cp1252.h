#pragma once
// The single-byte code page of the engine's text (Windows-1252): which bytes
// draw a character and which Unicode character that is.
#include <cstdint>

// 0 for control bytes (0x00-0x1F, 0x7F) and the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); otherwise the code point.
uint32_t Cp1252ToUnicode(uint8_t byte);
inline bool IsCp1252Printable(uint8_t byte) { return Cp1252ToUnicode(byte) != 0; }
