/*
 * Edits a zero-terminated buffer by shifting the text after the cursor, keeping 0 <= Cursor <=
 * Length <= MaxLength.
 */
#include "console/prompt/KConsoleLine.h"

#include <cstring>

bool KConsoleLine::Insert(char c)
{
    if (IsFull())
        return false;
    // The extra byte is the terminator: in "abd" with the cursor at 2, two bytes move.
    memmove(Text + Cursor + 1, Text + Cursor, size_t(Length - Cursor) + 1);
    Text[Cursor] = c;
    ++Cursor;
    ++Length;
    return true;
}

bool KConsoleLine::Backspace()
{
    if (Cursor <= 0)
        return false;
    memmove(Text + Cursor - 1, Text + Cursor, size_t(Length - Cursor) + 1);
    --Cursor;
    --Length;
    return true;
}

bool KConsoleLine::Delete()
{
    if (Cursor >= Length)
        return false;
    memmove(Text + Cursor, Text + Cursor + 1, size_t(Length - Cursor));
    --Length;
    return true;
}

void KConsoleLine::Set(const char* text)
{
    // A null text counts as empty.
    const size_t length = text ? strnlen(text, MaxLength) : 0;
    memcpy(Text, text ? text : "", length);
    Text[length] = '\0';
    Length = Cursor = int32_t(length);
}
