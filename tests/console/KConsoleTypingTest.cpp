// Typing into the console: the US key table, Shift and Caps Lock, key repeat,
// the 64-character limit and the editing keys.
#include "tests/console/ConsoleTestSupport.h"

namespace {

using ConsoleTypingTest = ConsoleFixture;

TEST_F(ConsoleTypingTest, LettersDigitsAndPunctuationFollowShiftAndCapsLock)
{
    struct Case {
        bool Shift, CapsLock;
        const char* Expected;
    };
    // a, 1, minus, apostrophe, slash, space, z
    const int keys[] = {30, 2, 12, 40, 53, 57, 44};
    const Case cases[] = {
        {false, false, "a1-'/ z"},
        {true, false, "A!_\"? Z"},
        {false, true, "A!_\"? Z"},
        {true, true, "a1-'/ z"},
    };
    for (const Case& c : cases) {
        Prompt.GetHistory().Clear();
        while (Prompt.GetInput().GetLength() > 0)
            Tap({14});
        Devices->CapsLock = c.CapsLock;
        for (int key : keys)
            Tap(c.Shift ? std::initializer_list<int>{42, key} : std::initializer_list<int>{key});
        EXPECT_EQ(c.Expected, Line()) << "shift " << c.Shift << " caps " << c.CapsLock;
    }
}

// At a low frame rate one frame holds several presses: they are typed in the
// order they happened, each with its own Shift, a doubled key twice.
TEST_F(ConsoleTypingTest, KeysPressedInOneFrameAreTypedInTheOrderTheyWerePressed)
{
    Devices->Presses = {{44, KModShift}, {30, 0}, {2, 0}, {2, KModShift}, {38, 0}, {38, 0}, {24, KModCapsLock}};
    Frame();
    EXPECT_EQ("Za1!llO", Line());
    Frame();
    EXPECT_EQ("Za1!llO", Line()) << "the keys are not held down: nothing repeats";
}

TEST_F(ConsoleTypingTest, EditingKeysTakeTheirTurnAmongTheCharacters)
{
    // "ab", Left, "c", End, Backspace, Home, "d": every step where it was typed.
    Devices->Presses = {{30, 0}, {48, 0}, {203, 0}, {46, 0}, {207, 0}, {14, 0}, {199, 0}, {32, 0}};
    Frame();
    EXPECT_EQ("dac", Line());
    EXPECT_EQ(1, Prompt.GetInput().GetCursor());
}

TEST_F(ConsoleTypingTest, KeysSetByHandWithoutAnOrderAreTypedInCodeOrder)
{
    Tap({2, 44, 30}); // 1, z, a pressed together
    EXPECT_EQ("1az", Line());
}

TEST_F(ConsoleTypingTest, AHeldKeyRepeatsAfterAQuarterSecondThenEveryFiftiethOfASecond)
{
    Devices->Keys[30] = 0x80;
    Frame(0.02f);
    EXPECT_EQ("a", Line());
    for (int i = 0; i < 10; ++i)
        Frame(0.02f); // 0.20 s held: within the first delay
    EXPECT_EQ("a", Line());
    const char* expected[] = {"aa", "aaa", "aaaa"};
    for (const char* text : expected) {
        for (int i = 0; i < 3; ++i)
            Frame(0.02f);
        EXPECT_EQ(text, Line());
    }
}

TEST_F(ConsoleTypingTest, SeventyCharactersStopAtSixtyFourAndBackspaceStillWorks)
{
    for (int typed = 0; typed < 70; ++typed)
        Tap({30});
    EXPECT_EQ(64, Prompt.GetInput().GetLength());
    EXPECT_EQ(std::string(64, 'a'), Line());
    Tap({14});
    EXPECT_EQ(63, Prompt.GetInput().GetLength());
    Tap({48});
    EXPECT_EQ(std::string(63, 'a') + "b", Line());
}

TEST_F(ConsoleTypingTest, TheCursorMovesAndEditsInsideTheLine)
{
    Type("acd");
    Tap({203});
    Tap({203});
    Type("b"); // between a and c
    EXPECT_EQ("abcd", Line());
    EXPECT_EQ(2, Prompt.GetInput().GetCursor());
    Tap({211}); // Delete removes c
    EXPECT_EQ("abd", Line());
    Tap({199}); // Home
    Tap({14});  // Backspace at the start does nothing
    EXPECT_EQ("abd", Line());
    Tap({211});
    EXPECT_EQ("bd", Line());
    Tap({207}); // End
    Tap({211}); // Delete at the end does nothing
    Tap({205}); // Right stops at the end
    EXPECT_EQ(2, Prompt.GetInput().GetCursor());
    Tap({14});
    EXPECT_EQ("b", Line());
}

TEST_F(ConsoleTypingTest, EditsRestartTheCaretBlink)
{
    Now = 10.0f;
    Type("a");
    const float edited = Prompt.GetCaretTime();
    EXPECT_GT(edited, 10.0f);
    EXPECT_TRUE(Prompt.IsCaretVisible(edited));
    EXPECT_TRUE(Prompt.IsCaretVisible(edited + 0.15f));
    EXPECT_FALSE(Prompt.IsCaretVisible(edited + 0.5f));
    EXPECT_TRUE(Prompt.IsCaretVisible(edited + 0.8f)); // the next period of 2 pi / 8 s
}

} // namespace
