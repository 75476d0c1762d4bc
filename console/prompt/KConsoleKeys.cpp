/*
 * Holds the table that turns scan codes into characters and the linear search over it. The prompt
 * looks a code up here first and treats it as an editing key only when the result is null.
 */
#include "console/prompt/KConsoleKeys.h"

// A code listed here hides the same code in the prompt's editing switch, so the two sets must stay
// apart.
const KConsoleKey KConsoleCharacterKeys[] = {
    {30, 'a', 'A'},  {48, 'b', 'B'}, {46, 'c', 'C'},  {32, 'd', 'D'},  {18, 'e', 'E'},  {33, 'f', 'F'},
    {34, 'g', 'G'},  {35, 'h', 'H'}, {23, 'i', 'I'},  {36, 'j', 'J'},  {37, 'k', 'K'},  {38, 'l', 'L'},
    {50, 'm', 'M'},  {49, 'n', 'N'}, {24, 'o', 'O'},  {25, 'p', 'P'},  {16, 'q', 'Q'},  {19, 'r', 'R'},
    {31, 's', 'S'},  {20, 't', 'T'}, {22, 'u', 'U'},  {47, 'v', 'V'},  {17, 'w', 'W'},  {45, 'x', 'X'},
    {21, 'y', 'Y'},  {44, 'z', 'Z'}, {2, '1', '!'},   {3, '2', '@'},   {4, '3', '#'},   {5, '4', '$'},
    {6, '5', '%'},   {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},   {10, '9', '('},  {11, '0', ')'},
    {12, '-', '_'},  {13, '=', '+'}, {26, '[', '{'},  {27, ']', '}'},  {43, '\\', '|'}, {39, ';', ':'},
    {40, '\'', '"'}, {51, ',', '<'}, {52, '.', '>'},  {53, '/', '?'},  {57, ' ', ' '},
};

// Other files see the array without its size and need this count.
const size_t KConsoleCharacterKeyCount = sizeof(KConsoleCharacterKeys) / sizeof(KConsoleCharacterKeys[0]);

const KConsoleKey* KFindConsoleKey(int code)
{
    for (size_t i = 0; i < KConsoleCharacterKeyCount; ++i)
        if (KConsoleCharacterKeys[i].Code == code)
            return &KConsoleCharacterKeys[i];
    return nullptr;
}
