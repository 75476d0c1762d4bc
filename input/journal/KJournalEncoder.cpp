/*
 * Appends a session's header and records to the caller's byte buffer. EncodeFrame and EncodePoll
 * compare their input with the last one they wrote, put down a mask of the parts that differ, then
 * those parts, and keep the input as the next base. One encoder must therefore write all the
 * frames and polls of a journal, in order. KJournalDecoder reads the same layout, so a change to
 * the order or width of a field has to be made in both.
 */
#include "input/journal/KJournalEncoder.h"

#include "base/KByteWriter.h"
#include "input/journal/KJournalFields.h"

#include <cstring>

namespace {

// The length has 16 bits, so longer text is cut to its first 65535 bytes to keep the length and
// the bytes in agreement.
void String16(KByteWriter& writer, const std::string& text)
{
    const size_t length = text.size() > 0xFFFF ? 0xFFFF : text.size();
    writer.U16(uint16_t(length));
    writer.Append(text.data(), length);
}

void Blob32(KByteWriter& writer, const void* data, size_t size)
{
    writer.U32(uint32_t(size));
    writer.Append(data, size);
}

// Two passes, because the count stands before the pairs. One key, 57, going from 0 to 128 is
// written as the count 1 in two bytes, then 57 and 128.
void EncodeKeys(KByteWriter& writer, const uint8_t* now, const uint8_t* before)
{
    uint16_t changed = 0;
    for (int i = 0; i < 256; ++i)
        changed += now[i] != before[i] ? 1 : 0;
    writer.U16(changed);
    for (int i = 0; i < 256; ++i) {
        if (now[i] != before[i]) {
            writer.U8(uint8_t(i));
            writer.U8(now[i]);
        }
    }
}

} // namespace

void KJournalEncoder::EncodeHeader(const KJournalHeader& header, std::vector<uint8_t>& out)
{
    // The body is built apart because its length goes in front of it.
    std::vector<uint8_t> body;
    KByteWriter fields(body);
    String16(fields, header.EngineName);
    String16(fields, header.EngineVersion);
    String16(fields, header.GameName);
    String16(fields, header.GameVersion);
    fields.U32(header.SessionSeed);
    fields.U32(header.StartRandState);
    Blob32(fields, header.Settings.data(), header.Settings.size());
    Blob32(fields, header.Bindings.data(), header.Bindings.size());
    fields.U16(uint16_t(header.ConsoleHistory.size()));
    for (const std::string& line : header.ConsoleHistory)
        String16(fields, line);
    fields.U16(uint16_t(header.Controllers.size()));
    for (const std::string& name : header.Controllers)
        String16(fields, name);

    KByteWriter writer(out);
    writer.Append(KJournalFormat::Magic, sizeof KJournalFormat::Magic);
    writer.U32(KJournalFormat::Version);
    Blob32(writer, body.data(), body.size());
}

void KJournalEncoder::EncodeFrame(const KJournalFrame& frame, std::vector<uint8_t>& out)
{
    using namespace KJournalFormat;
    KByteWriter writer(out);
    writer.U8(uint8_t(KJournalRecord::Frame));
    writer.F32(frame.RealTime);
    writer.F32(frame.FrameDt);
    writer.U32(frame.RandState);
    uint8_t mask = 0;
    // The first frame writes all its parts, even those equal to LastFrame's defaults. A later
    // frame with no change takes 14 bytes: tag, two times, random state and mask.
    if (!HasFrame || frame.Focused != LastFrame.Focused || frame.Shown != LastFrame.Shown)
        mask |= FrameWindow;
    if (!HasFrame || frame.PointerX != LastFrame.PointerX || frame.PointerY != LastFrame.PointerY)
        mask |= FramePointer;
    if (!HasFrame || frame.Width != LastFrame.Width || frame.Height != LastFrame.Height)
        mask |= FrameSize;
    writer.U8(mask);
    if (mask & FrameWindow)
        writer.U8(uint8_t((frame.Focused ? 1 : 0) | (frame.Shown ? 2 : 0)));
    if (mask & FramePointer) {
        writer.I32(frame.PointerX);
        writer.I32(frame.PointerY);
    }
    if (mask & FrameSize) {
        writer.I32(frame.Width);
        writer.I32(frame.Height);
    }
    LastFrame = frame;
    HasFrame = true;
    ++Frames;
}

// The first poll needs no flag like HasFrame: it is compared with a default KPolledInput, which is
// also where the decoder's Poll starts. A poll with no change and no presses takes 7 bytes.
void KJournalEncoder::EncodePoll(float dt, const KPolledInput& input, std::vector<uint8_t>& out)
{
    using namespace KJournalFormat;
    KByteWriter writer(out);
    writer.U8(uint8_t(KJournalRecord::Poll));
    writer.F32(dt);
    uint8_t mask = 0;
    if (memcmp(input.Keys, LastPoll.Keys, sizeof input.Keys) != 0)
        mask |= PollKeys;
    if (!KJournalFields::Equal(input.Mouse, LastPoll.Mouse))
        mask |= PollMouse;
    if (!KJournalFields::Equal(input.Joystick, LastPoll.Joystick))
        mask |= PollJoystick;
    uint8_t pads = 0;
    // One bit per pad, so changes on pads 0 and 2 give 5, and two pad records follow.
    for (int i = 0; i < KInputDevices::PadCount; ++i)
        pads |= KJournalFields::Equal(input.Pads[i], LastPoll.Pads[i]) ? 0 : uint8_t(1 << i);
    if (pads)
        mask |= PollPads;
    // Presses beyond the list's capacity are dropped; the decoder refuses a larger count.
    const uint32_t presses = input.PressCount > KInputDevices::MaxKeyPresses ? uint32_t(KInputDevices::MaxKeyPresses)
                                                                              : input.PressCount;
    // Presses are written whenever there are some, without a comparison, since the same key
    // pressed in two polls is two events.
    if (presses > 0)
        mask |= PollPresses;
    writer.U8(mask);
    writer.U8(uint8_t((input.CapsLock ? 1 : 0) | (input.XInputMode ? 2 : 0)));
    if (mask & PollKeys)
        EncodeKeys(writer, input.Keys, LastPoll.Keys);
    if (mask & PollMouse)
        KJournalFields::Write(writer, input.Mouse);
    if (mask & PollJoystick)
        KJournalFields::Write(writer, input.Joystick);
    if (mask & PollPads) {
        writer.U8(pads);
        for (int i = 0; i < KInputDevices::PadCount; ++i)
            if (pads & (1 << i))
                KJournalFields::Write(writer, input.Pads[i]);
    }
    if (mask & PollPresses) {
        writer.U8(uint8_t(presses));
        for (uint32_t i = 0; i < presses; ++i) {
            writer.U8(input.Presses[i].Code);
            writer.U8(input.Presses[i].Modifiers);
        }
    }
    // Must come after the parts are written, as EncodeKeys still compares against the old keys.
    LastPoll = input;
    ++Polls;
}

void KJournalEncoder::EncodeCheckpoint(uint32_t randState, std::vector<uint8_t>& out)
{
    KByteWriter writer(out);
    writer.U8(uint8_t(KJournalRecord::Checkpoint));
    writer.U32(randState);
}

// An order that the sort left alone, the empty one included, shrinks to 6 bytes. Three items drawn
// as 2, 0, 1 take 18: those 6 and four for each position.
void KJournalEncoder::EncodeOrder(const std::vector<int32_t>& order, std::vector<uint8_t>& out)
{
    KByteWriter writer(out);
    writer.U8(uint8_t(KJournalRecord::Order));
    writer.U32(uint32_t(order.size()));
    bool unchanged = true;
    for (size_t i = 0; unchanged && i < order.size(); ++i)
        unchanged = order[i] == int32_t(i);
    writer.U8(unchanged ? 1 : 0);
    if (!unchanged)
        for (int32_t position : order)
            writer.U32(uint32_t(position));
}

// Static, with the counts passed in, so it needs no encoder and no growing buffer. The caller's
// array must have room for the 10 bytes.
size_t KJournalEncoder::EncodeEnd(uint32_t frames, uint32_t polls, KJournalEnd reason, uint8_t* out) noexcept
{
    size_t n = 0;
    out[n++] = uint8_t(KJournalRecord::End);
    // Writes the low byte first: 258 becomes 2, 1, 0, 0.
    for (uint32_t value : {frames, polls})
        for (int shift = 0; shift < 32; shift += 8)
            out[n++] = uint8_t(value >> shift);
    out[n++] = uint8_t(reason);
    return n;
}
