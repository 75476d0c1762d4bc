#pragma once
// A small journal made by hand: a header, frames and polls that touch every
// part a record can carry, and the end record.
#include "input/journal/KJournalEncoder.h"
#include "input/journal/KJournalRecords.h"

#include <cstdint>
#include <vector>

inline KJournalHeader SampleHeader()
{
    KJournalHeader header;
    header.EngineName = "KILN Game Engine";
    header.EngineVersion = "1.05.0007";
    header.GameName = "Mirelight";
    header.GameVersion = "1.00.0003";
    header.SessionSeed = 1234567;
    header.StartRandState = 89;
    header.Settings = "FixedGameFPS: 60\r\n[Input]\r\nMouseScalar: 1.5\r\n";
    header.Bindings = {'.', 'b', 'n', 'd', 0, 0, 0, 0};
    header.ConsoleHistory = {"", "slomo 0.5", "help"};
    header.Controllers = {"Pad One"};
    return header;
}

// Frame i's clock and window; every third frame unfocused, the pointer moving.
inline KJournalFrame SampleFrame(int i)
{
    KJournalFrame frame;
    frame.RealTime = 0.016f * float(i);
    frame.FrameDt = i % 5 == 0 ? 0.25f : 0.016f;
    frame.RandState = uint32_t(i * 2654435761u);
    frame.Focused = i % 3 != 0;
    frame.Shown = i != 7;
    frame.PointerX = 10 * (i / 2);
    frame.PointerY = -3;
    frame.Width = i < 6 ? 800 : 1024;
    frame.Height = i < 6 ? 600 : 768;
    return frame;
}

// Poll i: keys going down and up, presses with modifiers, a mouse, a joystick
// and a pad that change now and then.
inline KPolledInput SamplePoll(int i)
{
    KPolledInput poll;
    poll.Keys[57] = i % 4 < 2 ? 0x80 : 0;
    poll.Keys[200] = i > 3 ? 0x80 : 0;
    poll.Keys[255] = i == 9 ? 0x80 : 0;
    if (i % 3 == 1) {
        poll.PressCount = 2;
        poll.Presses[0] = {30, KModShift};
        poll.Presses[1] = {2, KModCapsLock};
    }
    poll.Mouse.X = i % 2 ? 5 * i : 0;
    poll.Mouse.Z = i == 4 ? -120 : 0;
    poll.Mouse.Buttons[1] = i > 5 ? 0x80 : 0;
    poll.Joystick.Y = i > 2 ? -32768 : 0;
    poll.Joystick.Hat[2] = i > 6 ? 9000 : KJoystickRecord::HatCentred;
    poll.Joystick.Buttons[127] = uint8_t(i & 1 ? 0x80 : 0);
    poll.Joystick.ForceSlider[1] = i;
    poll.Pads[3].ThumbLY = int16_t(i > 1 ? -32768 : 32767);
    poll.Pads[0].Buttons = uint16_t(i > 4 ? KPadA | KPadStart : 0);
    poll.Pads[0].RightTrigger = uint8_t(i * 20);
    poll.CapsLock = i > 6;
    poll.XInputMode = i % 2 == 0;
    return poll;
}

constexpr int kSampleFrames = 10;

// Two polls before the first frame (as a session's start makes), then per
// frame the frame and one poll, a second poll in frame 4 (a menu that lists
// devices polls again), and the end.
inline std::vector<uint8_t> SampleJournal(KJournalEnd reason = KJournalEnd::Stopped)
{
    std::vector<uint8_t> bytes;
    KJournalEncoder encoder;
    encoder.EncodeHeader(SampleHeader(), bytes);
    encoder.EncodePoll(0.0f, KPolledInput(), bytes);
    encoder.EncodePoll(0.0f, KPolledInput(), bytes);
    for (int i = 0; i < kSampleFrames; ++i) {
        encoder.EncodeFrame(SampleFrame(i), bytes);
        encoder.EncodePoll(SampleFrame(i).FrameDt, SamplePoll(i), bytes);
        if (i == 4)
            encoder.EncodePoll(0.0f, SamplePoll(i), bytes);
    }
    uint8_t end[KJournalFormat::EndRecordBytes];
    const size_t size = KJournalEncoder::EncodeEnd(encoder.GetFrameCount(), encoder.GetPollCount(), reason, end);
    bytes.insert(bytes.end(), end, end + size);
    return bytes;
}
