// Joysticks and pads: the controller list, the joystick record, the pad
// records and rumble.
#include "platform/input/KSdlInputDevices.h"

#include "platform/KPlatformFiles.h"
#include "platform/KTextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hundredths of a degree clockwise from north, as point-of-view hats report.
uint32_t HatAngle(Uint8 hat)
{
    // Centre and any combination that is no real direction, such as up with down, both end in
    // HatCentred.
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return KJoystickRecord::HatCentred;
    }
}

// SDL's stick y grows downwards, the pad record's upwards; -(-32768) does not
// fit in 16 bits, so the far end saturates.
int16_t FlipY(Sint16 y) { return y == -32768 ? int16_t(32767) : int16_t(-y); }

// SDL triggers run 0..32767, the pad record's 0..255.
uint8_t TriggerByte(Sint16 value) { return value <= 0 ? 0 : uint8_t((int32_t(value) * 255 + 16383) / 32767); }

struct KPadButtonPair {
    SDL_GameControllerButton Sdl;
    uint16_t Mask;
};

constexpr KPadButtonPair kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, KPadDPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KPadDPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KPadDPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KPadDPadRight},
    {SDL_CONTROLLER_BUTTON_START, KPadStart},
    {SDL_CONTROLLER_BUTTON_BACK, KPadBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, KPadLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, KPadRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KPadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_GUIDE, KPadGuide},
    {SDL_CONTROLLER_BUTTON_A, KPadA},
    {SDL_CONTROLLER_BUTTON_B, KPadB},
    {SDL_CONTROLLER_BUTTON_X, KPadX},
    {SDL_CONTROLLER_BUTTON_Y, KPadY},
};

// Builds a full record from SDL's current state, with sticks and triggers converted to the
// record's ranges. PacketNumber keeps its default here; ReadPad sets it, since only ReadPad knows
// the previous sample.
KPadRecord SamplePad(SDL_GameController* pad)
{
    KPadRecord record;
    for (const KPadButtonPair& pair : kPadButtons) {
        if (SDL_GameControllerGetButton(pad, pair.Sdl))
            record.Buttons = uint16_t(record.Buttons | pair.Mask);
    }
    record.LeftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    record.RightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    record.ThumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    record.ThumbLY = FlipY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    record.ThumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    record.ThumbRY = FlipY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return record;
}

// PacketNumber is left out because it is the outcome of this comparison, not an input.
bool SameInputs(const KPadRecord& a, const KPadRecord& b)
{
    return a.Buttons == b.Buttons && a.LeftTrigger == b.LeftTrigger && a.RightTrigger == b.RightTrigger &&
           a.ThumbLX == b.ThumbLX && a.ThumbLY == b.ThumbLY && a.ThumbRX == b.ThumbRX && a.ThumbRY == b.ThumbRY;
}

KControllerInfo DescribeDevice(int deviceIndex)
{
    KControllerInfo info;
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    memcpy(info.ProductGuid.data(), guid.data, 16);
    // The instance id tells two identical devices apart.
    info.InstanceGuid = info.ProductGuid;
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // Mixes the id into bytes 12 to 15, lowest byte first: id 0x0102 flips byte 12 by 0x02 and
    // byte 13 by 0x01. Id 0 leaves the instance GUID equal to the product GUID.
    for (int i = 0; i < 4; ++i)
        info.InstanceGuid[size_t(12 + i)] ^= uint8_t(uint32_t(instance) >> (8 * i));
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    info.InstanceName = KPlatform::Utf8ToCp1252(name ? name : "");
    info.ProductName = info.InstanceName;
    // The answer depends on the mappings SDL holds at this moment, so GiveMappingsFor has to run
    // for the device first, as ListControllers does.
    info.IsGameController = SDL_IsGameController(deviceIndex) == SDL_TRUE;
    return info;
}

// The first maxBytes of a regular file that is larger, cut after its last
// whole line.
bool ReadHead(const std::string& enginePath, uint64_t maxBytes, std::vector<char>& bytes)
{
    bytes.clear();
    // O_NONBLOCK keeps the open from hanging when the path names a FIFO without a writer; the
    // check for a regular file can only come after the open.
    int fd = open(KPlatform::NativePath(enginePath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    bytes.resize(size_t(maxBytes));
    size_t done = 0;
    // A read may return less than asked, so it is repeated until the buffer is full. An
    // interrupted read is retried; end of file or another error ends the loop with the bytes got
    // so far.
    while (done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    close(fd);
    // Searches backwards from the last byte read, skipping the unfilled tail. With 10 bytes of
    // room, 8 read and the last newline at index 5, the search starts at index 7 and 6 bytes are
    // kept, newline included. Without a newline nothing is kept, and the result is still true with
    // empty bytes.
    auto lastLineEnd = std::find(bytes.rbegin() + std::ptrdiff_t(bytes.size() - done), bytes.rend(), '\n');
    bytes.resize(size_t(bytes.rend() - lastLineEnd));
    return true;
}

} // namespace

void KSdlInputDevices::GiveMappingsFor(int deviceIndex)
{
    KControllerMappings::Guid guid;
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(deviceIndex);
    memcpy(guid.data(), sdlGuid.data, guid.size());
    for (const std::string* line : Mappings.MatchesFor(guid)) {
        // The insert succeeds only for a line not given before, so listing the same device again
        // does not make SDL search its list for a mapping it already has.
        if (GivenMappings.insert(*line).second)
            SDL_GameControllerAddMapping(line->c_str());
    }
}

std::vector<KControllerInfo> KSdlInputDevices::ListControllers()
{
    std::vector<KControllerInfo> list;
    // Cleared before the Started check, so an index from an earlier list cannot be opened after an
    // empty one.
    ListedDevices.clear();
    if (!Started)
        return list;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Must come before DescribeDevice, which asks SDL whether the device is a game controller.
        GiveMappingsFor(i);
        list.push_back(DescribeDevice(i));
        ListedDevices.push_back(i);
    }
    return list;
}

bool KSdlInputDevices::OpenJoystick(int index)
{
    // The old joystick is closed even when the index turns out to be bad, so after a failure none
    // is open.
    CloseJoystick();
    if (index < 0 || size_t(index) >= ListedDevices.size())
        return false;
    Joystick = SDL_JoystickOpen(ListedDevices[size_t(index)]);
    return Joystick != nullptr;
}

void KSdlInputDevices::CloseJoystick()
{
    if (Joystick)
        SDL_JoystickClose(Joystick);
    Joystick = nullptr;
}

bool KSdlInputDevices::ReadJoystick(KJoystickRecord& joystick)
{
    if (!Joystick || !SDL_JoystickGetAttached(Joystick))
        return false;
    KJoystickRecord record;
    // SDL's axes fill the record in this order: axis 0 goes to X, axis 6 to the first slider. Axes
    // past the eighth are ignored, and fields without an axis keep the record's default.
    int32_t* axes[] = {&record.X,    &record.Y,    &record.Z,         &record.RotX,
                       &record.RotY, &record.RotZ, &record.Slider[0], &record.Slider[1]};
    const int axisCount = std::min(SDL_JoystickNumAxes(Joystick), 8);
    for (int i = 0; i < axisCount; ++i)
        *axes[i] = SDL_JoystickGetAxis(Joystick, i);
    const int hatCount = std::min(SDL_JoystickNumHats(Joystick), 4);
    for (int i = 0; i < hatCount; ++i)
        record.Hat[i] = HatAngle(SDL_JoystickGetHat(Joystick, i));
    const int buttonCount = std::min(SDL_JoystickNumButtons(Joystick), 128);
    for (int i = 0; i < buttonCount; ++i)
        record.Buttons[i] = SDL_JoystickGetButton(Joystick, i) ? 0x80 : 0;
    joystick = record;
    return true;
}

void KSdlInputDevices::ClosePads()
{
    for (SDL_GameController*& pad : Pads) {
        if (pad)
            SDL_GameControllerClose(pad);
        pad = nullptr;
    }
}

std::array<bool, KInputDevices::PadCount> KSdlInputDevices::RefreshPads()
{
    // Every handle is closed before SDL's list is walked again, because a pad's slot follows from
    // its place in that list and may change.
    ClosePads();
    std::array<bool, PadCount> connected{};
    if (!Started)
        return connected;
    int pad = 0;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && pad < PadCount; ++i) {
        GiveMappingsFor(i);
        if (!SDL_IsGameController(i))
            continue;
        // A controller that fails to open still takes its slot, which is then reported as not
        // connected; the next controller goes to the slot after it.
        Pads[pad] = SDL_GameControllerOpen(i);
        connected[size_t(pad)] = Pads[pad] != nullptr;
        LastPad[pad] = KPadRecord();
        ++pad;
    }
    return connected;
}

bool KSdlInputDevices::ReadPad(int pad, KPadRecord& record)
{
    if (pad < 0 || pad >= PadCount || !Pads[pad] || !SDL_GameControllerGetAttached(Pads[pad]))
        return false;
    // A disabled pad reads neutral, as XInput does while the game is inactive.
    KPadRecord sample = ControllersEnabled ? SamplePad(Pads[pad]) : KPadRecord();
    // The number moves on only when the inputs differ from the last read: at packet 7 an unchanged
    // pad reads 7 again, and a new button makes it 8. Disabling a pad while a button is held
    // counts as a change too, since the neutral record differs.
    sample.PacketNumber = LastPad[pad].PacketNumber;
    if (!SameInputs(sample, LastPad[pad]))
        ++sample.PacketNumber;
    LastPad[pad] = sample;
    record = sample;
    return true;
}

void KSdlInputDevices::RumblePad(int pad, uint16_t low, uint16_t high, uint32_t durationMs)
{
    if (pad < 0 || pad >= PadCount || !Pads[pad])
        return;
    // While disabled the call still goes through with zero strength, so it can stop a rumble but
    // not start one.
    if (!ControllersEnabled)
        low = high = 0;
    SDL_GameControllerRumble(Pads[pad], low, high, durationMs);
}

void KSdlInputDevices::EnableControllers(bool enabled)
{
    ControllersEnabled = enabled;
    if (!enabled) {
        // Stops a rumble already running, which would otherwise last until its duration ran out.
        for (SDL_GameController* pad : Pads) {
            if (pad)
                SDL_GameControllerRumble(pad, 0, 0, 0);
        }
    }
}

// Returns the number of lines taken, or -1 when SDL's subsystems did not start or the file cannot
// be read. The lines are only stored here; they reach SDL at the next ListControllers or
// RefreshPads, so a device already listed needs listing again to profit from them.
int KSdlInputDevices::AddControllerMappings(const std::string& enginePath)
{
    if (!Started)
        return -1;
    std::vector<char> bytes;
    const KPlatform::KReadResult read = KPlatform::ReadWholeFile(enginePath, bytes, KControllerMappings::MaxFileBytes);
    // An oversized file is not refused: its head is read instead, cut at a line end so that no
    // half mapping is parsed.
    if (read == KPlatform::KReadResult::TooLarge) {
        if (!ReadHead(enginePath, KControllerMappings::MaxFileBytes, bytes))
            return -1;
    } else if (read != KPlatform::KReadResult::Read) {
        return -1;
    }
    return int(Mappings.Parse(std::string_view(bytes.data(), bytes.size()), SDL_GetPlatform()));
}
