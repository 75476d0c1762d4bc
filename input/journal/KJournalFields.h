/*
 * Compares, writes and reads the mouse, joystick and pad records for the journal. The encoder
 * calls Equal to decide whether a device is written at all, then Write; the decoder calls Read on
 * the same type. Write and Read of a type must go through the same fields in the same order and
 * widths, because the bytes carry no field names. Read reports nothing itself, so the caller has
 * to check the reader afterwards.
 */
#pragma once
// The device records field by field, for the journal's bytes: never whole
// structs, so the file does not depend on the compiler's layout.
#include "base/KByteReader.h"
#include "base/KByteWriter.h"
#include "platform/KInputDevices.h"

#include <cstdint>

namespace KJournalFields {

// Every int32 field of a joystick record, in the file's order.
template <typename Joystick, typename Visit>
void EachJoystickInt(Joystick& j, Visit visit)
{
    // Comparing, writing and reading all run through this one list of 32 fields, so they cannot
    // drift apart. Moving an entry changes the file's layout. Joystick is a template parameter so
    // that the same list serves const records when writing and mutable ones when reading.
    for (auto* field : {&j.X, &j.Y, &j.Z, &j.RotX, &j.RotY, &j.RotZ, &j.Slider[0], &j.Slider[1], &j.VelX, &j.VelY,
                        &j.VelZ, &j.VelRotX, &j.VelRotY, &j.VelRotZ, &j.VelSlider[0], &j.VelSlider[1], &j.AccX,
                        &j.AccY, &j.AccZ, &j.AccRotX, &j.AccRotY, &j.AccRotZ, &j.AccSlider[0], &j.AccSlider[1],
                        &j.ForceX, &j.ForceY, &j.ForceZ, &j.ForceRotX, &j.ForceRotY, &j.ForceRotZ,
                        &j.ForceSlider[0], &j.ForceSlider[1]})
        visit(*field);
}

inline bool Equal(const KMouseRecord& a, const KMouseRecord& b)
{
    if (a.X != b.X || a.Y != b.Y || a.Z != b.Z)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Buttons[i] != b.Buttons[i])
            return false;
    return true;
}

inline bool Equal(const KJoystickRecord& a, const KJoystickRecord& b)
{
    // Holds b's fields in list order so that the second pass can match a's by position. Its size
    // must grow with the list above, or the first pass would write past its end.
    int32_t values[32] = {};
    int index = 0;
    EachJoystickInt(b, [&](const int32_t& v) { values[index++] = v; });
    bool same = true;
    index = 0;
    EachJoystickInt(a, [&](const int32_t& v) { same = same && v == values[index++]; });
    for (int i = 0; same && i < 4; ++i)
        same = a.Hat[i] == b.Hat[i];
    for (int i = 0; same && i < 128; ++i)
        same = a.Buttons[i] == b.Buttons[i];
    return same;
}

inline bool Equal(const KPadRecord& a, const KPadRecord& b)
{
    // The packet number counts too, so a pad whose number moved on is written again even if its
    // sticks and buttons read the same.
    return a.PacketNumber == b.PacketNumber && a.Buttons == b.Buttons && a.LeftTrigger == b.LeftTrigger &&
           a.RightTrigger == b.RightTrigger && a.ThumbLX == b.ThumbLX && a.ThumbLY == b.ThumbLY &&
           a.ThumbRX == b.ThumbRX && a.ThumbRY == b.ThumbRY;
}

inline void Write(KByteWriter& writer, const KMouseRecord& mouse)
{
    writer.I32(mouse.X);
    writer.I32(mouse.Y);
    writer.I32(mouse.Z);
    writer.Append(mouse.Buttons, sizeof mouse.Buttons);
}

inline void Write(KByteWriter& writer, const KJoystickRecord& joystick)
{
    EachJoystickInt(joystick, [&](const int32_t& v) { writer.I32(v); });
    for (uint32_t hat : joystick.Hat)
        writer.U32(hat);
    writer.Append(joystick.Buttons, sizeof joystick.Buttons);
}

// A pad takes 16 bytes: four for the packet number, two for the buttons, two for the triggers and
// eight for the sticks.
inline void Write(KByteWriter& writer, const KPadRecord& pad)
{
    writer.U32(pad.PacketNumber);
    writer.U16(pad.Buttons);
    writer.U8(pad.LeftTrigger);
    writer.U8(pad.RightTrigger);
    // The signed axis travels as its 16-bit pattern: -1 is stored as 65535, and the cast in Read
    // turns it back into -1.
    for (int16_t axis : {pad.ThumbLX, pad.ThumbLY, pad.ThumbRX, pad.ThumbRY})
        writer.U16(uint16_t(axis));
}

inline void Read(KByteReader& reader, KMouseRecord& mouse)
{
    mouse.X = reader.I32();
    mouse.Y = reader.I32();
    mouse.Z = reader.I32();
    // Takes one byte per button, matching the block that Write appends.
    for (uint8_t& button : mouse.Buttons)
        button = reader.U8();
}

inline void Read(KByteReader& reader, KJoystickRecord& joystick)
{
    EachJoystickInt(joystick, [&](int32_t& v) { v = reader.I32(); });
    for (uint32_t& hat : joystick.Hat)
        hat = reader.U32();
    for (uint8_t& button : joystick.Buttons)
        button = reader.U8();
}

inline void Read(KByteReader& reader, KPadRecord& pad)
{
    pad.PacketNumber = reader.U32();
    pad.Buttons = reader.U16();
    pad.LeftTrigger = reader.U8();
    pad.RightTrigger = reader.U8();
    for (int16_t* axis : {&pad.ThumbLX, &pad.ThumbLY, &pad.ThumbRX, &pad.ThumbRY})
        *axis = int16_t(reader.U16());
}

} // namespace KJournalFields
