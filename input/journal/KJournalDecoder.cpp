/*
 * Walks a journal's bytes with one forward reader. Begin checks the mark and version and fills the
 * header; after it succeeds, Next takes one tag byte per call and hands the record's body to the
 * matching reader. Frames and polls hold changes, so they are laid over the Frame and Poll members
 * left by the records before them, which means records must be decoded in order with none skipped.
 * The running counts of both are compared with the end record's.
 */
#include "input/journal/KJournalDecoder.h"

#include "input/journal/KJournalEncoder.h"
#include "input/journal/KJournalFields.h"

#include <cstring>

namespace {

// Copies the bit pattern instead of converting the number, so a replayed time is bit for bit the
// recorded one.
float ReadF32(KByteReader& reader)
{
    const uint32_t bits = reader.U32();
    float value = 0.0f;
    memcpy(&value, &bits, sizeof value);
    return value;
}

bool ReadString16(KByteReader& reader, std::string& text)
{
    const uint16_t length = reader.U16();
    const uint8_t* bytes = reader.Take(length);
    if (!bytes)
        return false;
    text.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

// The bytes point into the reader's buffer and are not copied, so they are valid only as long as
// that buffer.
bool ReadBlob32(KByteReader& reader, const uint8_t*& bytes, uint32_t& length)
{
    length = reader.U32();
    if (!reader.Ok() || length > reader.Remaining())
        return false;
    bytes = reader.Take(length);
    // An empty blob is valid, so a null pointer counts as failure only when some bytes were asked
    // for.
    return bytes != nullptr || length == 0;
}

bool ReadLines(KByteReader& reader, std::vector<std::string>& lines)
{
    // The count is tested before the resize: 1000 lines need at least 2000 more bytes, and a
    // shorter rest is refused without allocating the strings.
    const uint16_t count = reader.U16();
    // Each line takes at least its two length bytes.
    if (!reader.Ok() || size_t(count) * 2 > reader.Remaining())
        return false;
    lines.resize(count);
    for (std::string& line : lines)
        if (!ReadString16(reader, line))
            return false;
    return true;
}

// The order of the reads must match KJournalEncoder::EncodeHeader, as nothing in the bytes names a
// field.
bool ReadHeaderBody(KByteReader& fields, KJournalHeader& header)
{
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!ReadString16(fields, header.EngineName) || !ReadString16(fields, header.EngineVersion) ||
        !ReadString16(fields, header.GameName) || !ReadString16(fields, header.GameVersion))
        return false;
    header.SessionSeed = fields.U32();
    header.StartRandState = fields.U32();
    if (!ReadBlob32(fields, bytes, length))
        return false;
    header.Settings.assign(reinterpret_cast<const char*>(bytes), length);
    if (!ReadBlob32(fields, bytes, length))
        return false;
    header.Bindings.assign(bytes, bytes + length);
    // The closing Ok also covers the two plain numbers above, whose reads are not checked one by
    // one.
    return ReadLines(fields, header.ConsoleHistory) && ReadLines(fields, header.Controllers) && fields.Ok();
}

} // namespace

// Data must outlive the decoder's use, because the reader and PeekType keep looking into it. On
// failure the header may be partly filled.
bool KJournalDecoder::Begin(const uint8_t* data, size_t size, KJournalHeader& header, std::string& error)
{
    Data = data;
    Reader = KByteReader(data, size);
    const uint8_t* magic = Reader.Take(sizeof KJournalFormat::Magic);
    if (!magic || memcmp(magic, KJournalFormat::Magic, sizeof KJournalFormat::Magic) != 0) {
        error = "it is not a journal (no KILNJRNL mark at its start)";
        return false;
    }
    const uint32_t version = Reader.U32();
    if (!Reader.Ok()) {
        error = "it is truncated: it ends inside its header";
        return false;
    }
    // Compared before the header's body is read, so that a different version is reported as such
    // and not as damage.
    if (version != KJournalFormat::Version) {
        error = "its format is version " + std::to_string(version) + "; this build reads version " +
                std::to_string(KJournalFormat::Version);
        return false;
    }
    const uint8_t* body = nullptr;
    uint32_t length = 0;
    if (!ReadBlob32(Reader, body, length)) {
        error = "it is truncated: it ends inside its header";
        return false;
    }
    // A reader of its own confines the fields to the header's stated length. They must use it up
    // exactly; a byte left over means that the length and the contents disagree.
    KByteReader fields(body, length);
    if (!ReadHeaderBody(fields, header) || fields.Remaining() != 0) {
        error = "its header is damaged";
        return false;
    }
    return true;
}

bool KJournalDecoder::Next(KJournalRecord& type, std::string& error)
{
    // Running out of bytes is an error even between two records, because a whole journal stops at
    // its end record and the caller stops asking there.
    if (Reader.Remaining() == 0) {
        error = "it is truncated: it ends after frame " + std::to_string(Frames) + " without its end record";
        return false;
    }
    type = KJournalRecord(Reader.U8());
    switch (type) {
    case KJournalRecord::Frame: return ReadFrame(error);
    case KJournalRecord::Poll: return ReadPoll(error);
    case KJournalRecord::Checkpoint:
        Checkpoint = Reader.U32();
        if (!Reader.Ok())
            error = "it is truncated in a checkpoint after frame " + std::to_string(Frames);
        return Reader.Ok();
    case KJournalRecord::End: return ReadEnd(error);
    case KJournalRecord::Order: return ReadOrder(error);
    }
    // Reached by a tag that no case above handles. Without a known tag the record's length is
    // unknown, so the walk cannot go on past it.
    error = "it is damaged after frame " + std::to_string(Frames) + ": an unknown record";
    return false;
}

// Parts absent from the mask keep their values from the frame before. If a frame moves only the
// pointer, Width, Height and the window flags stay as they were.
bool KJournalDecoder::ReadFrame(std::string& error)
{
    using namespace KJournalFormat;
    Frame.RealTime = ReadF32(Reader);
    Frame.FrameDt = ReadF32(Reader);
    Frame.RandState = Reader.U32();
    const uint8_t mask = Reader.U8();
    if (mask & FrameWindow) {
        const uint8_t flags = Reader.U8();
        Frame.Focused = (flags & 1) != 0;
        Frame.Shown = (flags & 2) != 0;
    }
    if (mask & FramePointer) {
        Frame.PointerX = Reader.I32();
        Frame.PointerY = Reader.I32();
    }
    if (mask & FrameSize) {
        Frame.Width = Reader.I32();
        Frame.Height = Reader.I32();
    }
    // An unknown mask bit would announce bytes that this reader cannot place, so it is refused
    // like a short read. The message adds one because this frame is not counted yet.
    if (!Reader.Ok() || (mask & ~uint8_t(FrameWindow | FramePointer | FrameSize))) {
        error = "it is truncated or damaged in frame " + std::to_string(Frames + 1);
        return false;
    }
    ++Frames;
    return true;
}

// Updates Poll in place in the order EncodePoll writes: keys, mouse, joystick, pads, presses.
// After a failure Poll may be half updated and is no base for further records.
bool KJournalDecoder::ReadPoll(std::string& error)
{
    using namespace KJournalFormat;
    PollDt = ReadF32(Reader);
    const uint8_t mask = Reader.U8();
    const uint8_t flags = Reader.U8();
    Poll.CapsLock = (flags & 1) != 0;
    Poll.XInputMode = (flags & 2) != 0;
    bool ok = Reader.Ok() && !(mask & ~uint8_t(PollKeys | PollMouse | PollJoystick | PollPads | PollPresses));
    if (ok && (mask & PollKeys)) {
        const uint16_t changed = Reader.U16();
        // Each changed key takes two bytes, its code and its new value, so 3 keys need 6 bytes.
        // More than 256 changes cannot come from a table of 256 keys.
        ok = Reader.Ok() && changed <= 256 && size_t(changed) * 2 <= Reader.Remaining();
        for (uint16_t i = 0; ok && i < changed; ++i) {
            const uint8_t code = Reader.U8();
            Poll.Keys[code] = Reader.U8();
        }
    }
    if (ok && (mask & PollMouse))
        KJournalFields::Read(Reader, Poll.Mouse);
    if (ok && (mask & PollJoystick))
        KJournalFields::Read(Reader, Poll.Joystick);
    if (ok && (mask & PollPads)) {
        const uint8_t pads = Reader.U8();
        for (int i = 0; i < KInputDevices::PadCount; ++i)
            if (pads & (1 << i))
                KJournalFields::Read(Reader, Poll.Pads[i]);
    }
    // Presses are events and not a state, so they are cleared here instead of carrying over;
    // otherwise a poll without any would repeat the last ones.
    Poll.PressCount = 0;
    if (ok && (mask & PollPresses)) {
        const uint8_t count = Reader.U8();
        // The count is held to the size of the press list before the loop writes into it.
        ok = Reader.Ok() && count <= KInputDevices::MaxKeyPresses && size_t(count) * 2 <= Reader.Remaining();
        for (uint8_t i = 0; ok && i < count; ++i) {
            Poll.Presses[i].Code = Reader.U8();
            Poll.Presses[i].Modifiers = Reader.U8();
        }
        Poll.PressCount = ok ? count : 0;
    }
    // The field readers return nothing, so a read that fell short inside them shows up here.
    if (!ok || !Reader.Ok()) {
        error = "it is truncated or damaged in a poll after frame " + std::to_string(Frames);
        return false;
    }
    ++Polls;
    return true;
}

bool KJournalDecoder::ReadOrder(std::string& error)
{
    const uint32_t count = Reader.U32();
    const uint8_t unchanged = Reader.U8();
    // When the order is unchanged no positions follow, so the remaining bytes cannot bound the
    // count. MaxOrderCount does it instead and keeps the resize below to 4 MB at most.
    bool ok = Reader.Ok() && count <= KJournalFormat::MaxOrderCount && unchanged <= 1 &&
              (unchanged || size_t(count) * 4 <= Reader.Remaining());
    if (ok) {
        Order.resize(count);
        // An unchanged order is expanded to 0, 1, 2 and so on, so callers see the same form either
        // way.
        for (uint32_t i = 0; i < count; ++i)
            Order[i] = unchanged ? int32_t(i) : int32_t(Reader.U32());
    }
    if (!ok || !Reader.Ok()) {
        error = "it is truncated or damaged in a draw order after frame " + std::to_string(Frames);
        return false;
    }
    return true;
}

bool KJournalDecoder::ReadEnd(std::string& error)
{
    EndFrames = Reader.U32();
    EndPolls = Reader.U32();
    const uint8_t reason = Reader.U8();
    if (!Reader.Ok()) {
        error = "it is truncated in its end record";
        return false;
    }
    // The counts must equal what was decoded on the way here, which exposes records lost from the
    // middle. The reason is range-checked before its cast to the enum.
    if (EndFrames != Frames || EndPolls != Polls || reason > uint8_t(KJournalEnd::Crashed)) {
        error = "it is damaged: its end record counts " + std::to_string(EndFrames) + " frames, but it holds " +
                std::to_string(Frames);
        return false;
    }
    if (Reader.Remaining() != 0) {
        error = "it is damaged: bytes follow its end record";
        return false;
    }
    EndReason = KJournalEnd(reason);
    return true;
}
