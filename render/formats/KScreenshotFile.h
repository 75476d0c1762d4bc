#pragma once
// Numbered files ("screen_0000.bmp", ...): the first free number is taken and
// an existing file is never overwritten, even when another program creates
// one of the names at the same moment.
#include <cstddef>
#include <string>

std::string KNumberedFileName(const std::string& folder, const std::string& prefix, unsigned number);
// Writes the bytes under the first free number; the path written, or "" on failure.
std::string KWriteNumberedFile(const std::string& folder, const std::string& prefix, const void* data, size_t size);
