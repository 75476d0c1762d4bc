// The SDL input backend under the input manager: SDL events injected into
// SDL's queue and drained by the pump's queue, SDL virtual joysticks and a
// virtual game controller standing in for devices.
#include "core/KApplication.h"
#include "input/KControlMgr.h"
#include "input/KInputMgr.h"
#include "platform/KPlatformEvents.h"
#include "platform/input/KControllerMappings.h"
#include "tests/support/KTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Drives the SDL input backend through the input manager: events are pushed into SDL's own queue,
// drained by the pump's queue, handed to the manager and turned into a snapshot by one poll. A
// test therefore pushes first, then runs a frame, and only then reads keys, mouse, pads or the
// joystick record. Device tests attach SDL virtual joysticks, and the database tests feed mapping
// files to a backend of their own, outside the manager. The manager and SDL's device list are
// shared by the whole process, so the fixture clears both after a test.
int g_RumbleCalls = 0;
Uint16 g_RumbleLow = 0;

// SDL passes a speed on to the device only when it changes.
int RecordRumble(void*, Uint16 low, Uint16)
{
    // The speed alone shows only the latest call; the count lets a test prove that no further call
    // came in between.
    ++g_RumbleCalls;
    g_RumbleLow = low;
    // Zero is SDL's success code for this callback.
    return 0;
}

// SetUp does not start the manager. Tests that need it call Start themselves, so that a virtual
// device can be attached first and be found by the initial listing.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER));
        KInputMgr::Destroy();
        Queue = KCreateSdlEventQueue();
        // No manager exists at this point, so events left over from an earlier test are thrown
        // away here.
        Drain();
        g_RumbleCalls = 0;
    }
    void TearDown() override
    {
        // The manager goes first, before the devices it may hold open are detached.
        KInputMgr::Destroy();
        // Detaching device 0 moves the others down, so the loop keeps looking at the first slot.
        // It stops when a physical device holds that slot.
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0))
            SDL_JoystickDetachVirtual(0);
        // Detaching queues removal events; with the manager gone they are discarded here and do
        // not reach the next test.
        Drain();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }

    // The pump: every waiting SDL event through the event queue to the manager.
    void Drain()
    {
        KEvent event;
        while (Queue->Poll(event)) {
            // Events that arrive while there is no manager are taken off the queue and dropped,
            // which is how SetUp and TearDown empty it.
            if (KInputMgr::Exists())
                KInputMgr::Instance().HandleEvent(event);
        }
    }
    // The drain must come before the poll, because the poll builds its snapshot from the events
    // handled so far. Anything pushed after Frame shows only at the next Frame.
    void Frame(float dt = 0.016f)
    {
        Drain();
        KInputMgr::Instance().Poll(dt);
    }
    // Devices must be attached before this call for RefreshPads to find them. The reference it
    // returns is good until TearDown destroys the manager.
    KInputMgr& Start(bool usePreferred = true)
    {
        KInputMgr& input = KInputMgr::Instance();
        input.Initialize(usePreferred);
        input.RefreshPads();
        input.EnableControllers(true);
        return input;
    }

    // Only the scancode is filled in; the modifier field stays zero, and SDL_PushEvent does not
    // change SDL's own keyboard state. Shift can thus be known only from the Shift keys' own
    // events and their place in the queue.
    static void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
    // What the window system sends while a key is held: a key down with repeat set.
    static void PushAutoRepeat(SDL_Scancode scancode)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        // Apart from this flag the event equals the one PushKey sends, so the flag is all a
        // receiver can tell the two apart by.
        e.key.repeat = 1;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
    // Both edges wait in the same queue, so the next Frame meets a key that went down and up
    // between two polls.
    static void PushTap(SDL_Scancode scancode)
    {
        PushKey(scancode, true);
        PushKey(scancode, false);
    }
    static void PushButton(Uint8 button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        SDL_PushEvent(&e);
    }
    static void PushMotion(int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Only the relative fields are set; the absolute position stays at 0, 0, so the tests
        // measure relative motion alone.
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }
    static void PushWheel(int steps)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        SDL_PushEvent(&e);
    }

    // Returns the device index, or a negative value on failure, which the callers check. The game
    // controller type with SDL's full set of axes and buttons lets SDL treat the device as a pad
    // without a mapping from a file.
    static int AttachVirtualPad()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL checks this number to know the layout of the structure, and refuses one it does not
        // support.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual Pad";
        desc.Rumble = RecordRumble;
        return SDL_JoystickAttachVirtualEx(&desc);
    }

    // The SDL joystick behind the manager's pad or stick, to move its controls.
    static SDL_Joystick* OpenVirtual(int deviceIndex) { return SDL_JoystickOpen(deviceIndex); }

    std::unique_ptr<KEventQueue> Queue;
};

TEST_F(SdlInputTest, InjectedKeysLandOnTheirDirectInputScanCodes)
{
    KInputMgr& input = Start();
    // Extended keys sit 128 above their plain counterparts: the keypad Enter is 28 + 128 = 156,
    // apart from Return at 28, and the right Alt is 56 + 128 = 184, apart from the left one at 56.
    const std::pair<SDL_Scancode, int> keys[] = {
        {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_PRINTSCREEN, 183},
        {SDL_SCANCODE_F12, 88},       {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_RGUI, 220},     {SDL_SCANCODE_LALT, 56},      {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_KP_MINUS, 74},  {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_RETURN, 28},
    };
    for (auto [scancode, code] : keys) {
        // Each key gets one frame down and one frame up. WasKeyDown answers for the previous poll,
        // so it is false at the press, and no key is still held when the next one is tried.
        PushKey(scancode, true);
        Frame();
        EXPECT_TRUE(input.IsKeyDown(code)) << SDL_GetScancodeName(scancode);
        EXPECT_FALSE(input.WasKeyDown(code));
        PushKey(scancode, false);
        Frame();
        EXPECT_FALSE(input.IsKeyDown(code)) << SDL_GetScancodeName(scancode);
    }
}

// "Hello" typed fast within one frame: the presses come out in the order they
// happened, each with the Shift held at its moment, a doubled letter twice,
// and the window system's auto-repeat not at all; the snapshot keeps its own
// rules (every key tapped in the frame reads down once).
TEST_F(SdlInputTest, PressesOfOnePollComeOutInOrderWithTheShiftOfTheirMoment)
{
    KInputMgr& input = Start();
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushTap(SDL_SCANCODE_H);
    PushKey(SDL_SCANCODE_LSHIFT, false);
    PushTap(SDL_SCANCODE_E);
    PushTap(SDL_SCANCODE_L);
    PushTap(SDL_SCANCODE_L);
    PushKey(SDL_SCANCODE_O, true);
    // O is still down here, so a repeat taken for a press would add a second 24 to the list.
    PushAutoRepeat(SDL_SCANCODE_O);
    PushKey(SDL_SCANCODE_RSHIFT, true);
    PushTap(SDL_SCANCODE_1);
    PushKey(SDL_SCANCODE_RSHIFT, false);
    PushKey(SDL_SCANCODE_O, false);
    Frame();

    // Left Shift is 42, H 35, E 18, L 38, O 24, right Shift 54 and the 1 key 2. A Shift press
    // carries no Shift itself, as the modifiers are those held before it. O went down before the
    // right Shift and so has none, although it was still held when that Shift came. Releases leave
    // no entry.
    const std::pair<int, uint8_t> expected[] = {{42, 0}, {35, KModShift}, {18, 0}, {38, 0}, {38, 0}, {24, 0},
                                                {54, 0}, {2, KModShift}};
    ASSERT_EQ(std::size(expected), input.GetKeyPressCount());
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(expected[i].first, input.GetKeyPresses()[i].Code) << i;
        // The mask limits the comparison to Shift, so the test makes no claim about other modifier
        // bits.
        EXPECT_EQ(expected[i].second, input.GetKeyPresses()[i].Modifiers & KModShift) << i;
    }
    for (int code : {35, 18, 38, 24, 2})
        EXPECT_TRUE(input.IsKeyDown(code)) << code;
    // The snapshot knows a key only as down or up, so the two taps of L show as one fresh press
    // here, while the press list above keeps both.
    EXPECT_FALSE(input.WasKeyDown(38));

    Frame();
    EXPECT_EQ(0u, input.GetKeyPressCount()) << "each press is read once";
    EXPECT_FALSE(input.IsKeyDown(38));
}

TEST_F(SdlInputTest, PressesBeyondTheLimitOfAFrameKeepTheFirstOnes)
{
    KInputMgr& input = Start();
    // Presses 0 to MaxKeyPresses - 1 are A and the ten after them are B, so the last slot tells
    // which end of the sequence was dropped.
    for (size_t i = 0; i < KInputDevices::MaxKeyPresses + 10; ++i)
        PushTap(i < KInputDevices::MaxKeyPresses ? SDL_SCANCODE_A : SDL_SCANCODE_B);
    Frame();
    ASSERT_EQ(KInputDevices::MaxKeyPresses, input.GetKeyPressCount());
    // Code 30 is A. Had newer presses pushed out older ones, B's code would stand here.
    EXPECT_EQ(30, input.GetKeyPresses()[KInputDevices::MaxKeyPresses - 1].Code);
    Frame();
    // The ten surplus presses are lost, not carried over to the next poll.
    EXPECT_EQ(0u, input.GetKeyPressCount());
}

TEST_F(SdlInputTest, MouseMotionIsSummedPerPollWheelNotchesAre120AndButtonsFollowDirectInputOrder)
{
    KInputMgr& input = Start();
    PushMotion(3, -4);
    PushMotion(5, 1);
    PushWheel(-2);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    Frame();
    const KMouseRecord& mouse = input.GetCurrent().mouse;
    // The two motions add up: 3 + 5 = 8 across and -4 + 1 = -3 down, with SDL's downward y kept as
    // it is.
    EXPECT_EQ(8, mouse.X);
    EXPECT_EQ(-3, mouse.Y);
    // Two notches towards the user: -2 * 120 = -240.
    EXPECT_EQ(-240, mouse.Z);
    // SDL numbers the buttons left, middle, right, whereas the record has left at 0, right at 1
    // and middle at 2.
    EXPECT_EQ(0, mouse.Buttons[0]);
    EXPECT_NE(0, mouse.Buttons[1]);
    EXPECT_NE(0, mouse.Buttons[2]);
    Frame();
    EXPECT_EQ(0, input.GetCurrent().mouse.X) << "motion counts since the last poll";
    // Motion starts again from zero at each poll, but a button is a state and stays down until its
    // release arrives.
    EXPECT_NE(0, input.GetCurrent().mouse.Buttons[1]);
}

TEST_F(SdlInputTest, ATapShorterThanAFrameReadsAsDownForOneFrame)
{
    KInputMgr& input = Start();
    PushKey(SDL_SCANCODE_F12, true);
    PushKey(SDL_SCANCODE_F12, false);
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
    Frame();
    // The release was already in the queue when this poll ran. Applied at once, it would hide the
    // tap from every snapshot, so it takes effect one poll later.
    EXPECT_TRUE(input.IsKeyDown(88));
    EXPECT_NE(0, input.GetCurrent().mouse.Buttons[0]);
    Frame();
    EXPECT_FALSE(input.IsKeyDown(88));
    EXPECT_EQ(0, input.GetCurrent().mouse.Buttons[0]);
}

// Two taps of one key in consecutive frames are two presses: the second
// reads one frame late, after a frame with the key up, instead of merging
// with the first into one hold.
TEST_F(SdlInputTest, AKeyPressedAgainBeforeTheNextPollIsTwoPresses)
{
    KInputMgr& input = Start();
    PushKey(SDL_SCANCODE_S, true);
    PushKey(SDL_SCANCODE_S, false);
    Frame();
    EXPECT_TRUE(input.IsKeyDown(31));
    PushKey(SDL_SCANCODE_S, true);
    PushKey(SDL_SCANCODE_S, false);
    Frame();
    // The first tap's release is due in this frame, so the new press has to wait. Over the four
    // frames the key reads down, up, down, up.
    EXPECT_FALSE(input.IsKeyDown(31));
    Frame();
    EXPECT_TRUE(input.IsKeyDown(31)) << "the second press";
    // The previous snapshot is the frame with the key up, so code that compares the two sees a new
    // press.
    EXPECT_FALSE(input.WasKeyDown(31));
    Frame();
    EXPECT_FALSE(input.IsKeyDown(31));
    // A key held down throughout stays down.
    PushKey(SDL_SCANCODE_S, true);
    Frame();
    // Nothing is pushed for this frame: a hold has to last through a poll that brings no event for
    // the key.
    Frame();
    EXPECT_TRUE(input.IsKeyDown(31));
    EXPECT_TRUE(input.WasKeyDown(31));
}

TEST_F(SdlInputTest, LosingFocusReleasesHeldKeysAndButtons)
{
    KInputMgr& input = Start();
    PushKey(SDL_SCANCODE_A, true);
    PushButton(SDL_BUTTON_LEFT, true);
    Frame();
    ASSERT_TRUE(input.IsKeyDown(30));
    // This goes straight to the manager, not through SDL's queue. No key up or button up is ever
    // pushed, so the release seen below can come only from the loss of focus.
    input.HandleEvent(KEvent{KEventType::FocusLost});
    Frame();
    EXPECT_FALSE(input.IsKeyDown(30));
    EXPECT_EQ(0, input.GetCurrent().mouse.Buttons[0]);
}

TEST_F(SdlInputTest, AVirtualGameControllerIsReadAsPadZeroWithYUpAndSaturation)
{
    const int index = AttachVirtualPad();
    ASSERT_GE(index, 0);
    KInputMgr& input = Start();
    ASSERT_TRUE(input.IsXInputMode());
    EXPECT_EQ("Virtual Pad", input.GetJoysticks()[0].device.InstanceName);
    ASSERT_TRUE(input.IsPadConnected(0));
    // SDL counts the opens of one device and hands out the same joystick, so values set here reach
    // the pad the manager reads. The close at the end gives this open back.
    SDL_Joystick* joystick = OpenVirtual(index);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    Frame();
    const KPadRecord& pad = input.GetCurrent().pads[0];
    // SDL's stick y grows downwards and the record's grows upwards, so y is negated. -(-32768) =
    // 32768 does not fit in 16 bits and is held at 32767, while 32767 simply becomes -32767. X is
    // not negated and keeps -32768.
    EXPECT_EQ(32767, pad.ThumbLY) << "pushed fully up, without overflow";
    EXPECT_EQ(-32767, pad.ThumbRY);
    EXPECT_EQ(-32768, pad.ThumbLX);
    // A trigger pulled all the way reads 255, the top of a byte, and the untouched one stays at 0.
    EXPECT_EQ(255, pad.RightTrigger);
    EXPECT_EQ(0, pad.LeftTrigger);
    EXPECT_EQ(KPadA | KPadDPadUp, pad.Buttons);
    // The number is copied, because the next Frame may rewrite the record that pad refers to.
    const uint32_t packet = pad.PacketNumber;
    Frame();
    EXPECT_EQ(packet, input.GetCurrent().pads[0].PacketNumber) << "no change, no new packet";

    // A and the D-pad are still pressed on the virtual device, so the zero read below comes from
    // this switch and not from a release.
    input.EnableControllers(false);
    Frame();
    EXPECT_EQ(0, input.GetCurrent().pads[0].Buttons) << "an inactive game reads neutral pads";
    SDL_JoystickClose(joystick);
}

TEST_F(SdlInputTest, RumbleReachesPadZeroEveryPollAndStopsWhenPaused)
{
    ASSERT_GE(AttachVirtualPad(), 0);
    KInputMgr& input = Start();
    KRumbleEnvelope e;
    // The hold to 5 s and the release to 6 s keep the strength at 0.5 over the few 16 ms frames of
    // this test. 0.5 * 65535 = 32767.5, which is cut to 32767.
    e.lowAmplitude = 0.5f;
    e.lowHoldEnd = 5.0f;
    e.lowReleaseEnd = 6.0f;
    input.AddRumble(e);
    Frame();
    EXPECT_EQ(32767, g_RumbleLow);
    input.SetRumblePaused(true);
    // There is no Frame before this check: pausing itself stops the motor and does not wait for
    // the next poll.
    EXPECT_EQ(0, g_RumbleLow);
    const int calls = g_RumbleCalls;
    Frame();
    EXPECT_EQ(calls, g_RumbleCalls) << "a paused pad is not told to shake again";
    EXPECT_EQ(0, g_RumbleLow);
}

TEST_F(SdlInputTest, APlainVirtualJoystickFillsTheJoystickRecord)
{
    // Eight axes, twenty buttons and one hat. SDL has no controller mapping for it, so it must be
    // taken as the selected joystick and not as a pad.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 8, 20, 1);
    ASSERT_GE(index, 0);
    KInputMgr& input = Start();
    ASSERT_FALSE(input.IsXInputMode());
    ASSERT_EQ(0, input.GetSelectedJoystick());
    SDL_Joystick* joystick = OpenVirtual(index);
    SDL_JoystickSetVirtualAxis(joystick, 0, 1000);
    SDL_JoystickSetVirtualAxis(joystick, 1, -32768);
    // Axes 0 and 1 land in X and Y and axis 6 in the first slider; button 19 is the last of the
    // twenty.
    SDL_JoystickSetVirtualAxis(joystick, 6, 20000);
    SDL_JoystickSetVirtualButton(joystick, 19, 1);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHT);
    Frame();
    const KJoystickRecord& j = input.GetCurrent().joystick;
    EXPECT_EQ(1000, j.X);
    EXPECT_EQ(-32768, j.Y) << "joystick y keeps its downward sense";
    EXPECT_EQ(20000, j.Slider[0]);
    EXPECT_NE(0, j.Buttons[19]);
    // Hats are given in hundredths of a degree clockwise from up, so right is 90 * 100 = 9000.
    EXPECT_EQ(9000u, j.Hat[0]);
    SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_CENTERED);
    Frame();
    // Centred needs a value of its own, because 0 already means up.
    EXPECT_EQ(KJoystickRecord::HatCentred, input.GetCurrent().joystick.Hat[0]);
    SDL_JoystickClose(joystick);
}

TEST_F(SdlInputTest, ControllerMappingsAreReadFromAFileInSdlsDatabaseFormat)
{
    KTempFolder folder;
    std::filesystem::path db = folder.GetPath() / "gamecontrollerdb.txt";
    KWriteFileText(db, "# a comment line\n"
                       "03000000ab1200004567000010010000,Test Stick,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n"
                       "03000000ab1200004568000010010000,Other Stick,a:b0,platform:Linux,\n");
    std::unique_ptr<KInputDevices> devices = KCreateSdlInputDevices();
    // The comment line is not counted, so three lines give 2.
    EXPECT_EQ(2, devices->AddControllerMappings(db.string()));
    EXPECT_EQ(-1, devices->AddControllerMappings((folder.GetPath() / "missing.txt").string()));
    // On Linux a folder can be opened for reading and only the read fails, so a successful open
    // does not prove that there is a file.
    EXPECT_EQ(-1, devices->AddControllerMappings(folder.Str())) << "a folder is not a file";
    KInputMgr& input = KInputMgr::Instance();
    EXPECT_TRUE(input.Initialize(true, db.string()));
}

// A stick SDL knows only as a joystick, and the database line that makes it a
// game controller (its GUID without the name checksum, as databases have it).
int AttachStickForDatabase(Uint16 vendor, std::string& line)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 2;
    desc.nbuttons = 4;
    // The callers pass different vendor numbers, so their GUIDs differ and a mapping given to SDL
    // for one stick cannot match the other.
    desc.vendor_id = vendor;
    desc.product_id = 0x0b5e;
    desc.name = "Database Stick";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
    guid.data[2] = guid.data[3] = 0;
    // A GUID is 16 bytes: 32 hex digits and the closing zero.
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof(text));
    line = std::string(text) + ",Database Stick,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
    return index;
}

// False means either that no device has this name or that it is a plain joystick. The call also
// has an effect: listing is the step at which a stored mapping is handed to SDL.
bool ListedAsGameController(KInputDevices& devices, const char* name)
{
    for (const KControllerInfo& info : devices.ListControllers())
        if (info.InstanceName == name)
            return info.IsGameController;
    return false;
}

// A line of exactly 100 bytes for a pad nobody has.
std::string UnrelatedLine(int i)
{
    char line[128];
    // The low 16 bits of i go into the vendor field and the high ones into the product field, so
    // different values of i give different GUIDs.
    snprintf(line, sizeof(line), "03000000%04x0000%04x000000000000,Pad %05d,a:b0,b:b1,platform:Linux,", i & 0xffff,
             (i >> 16) & 0xffff, i);
    std::string text(line);
    // Spaces up to 99 characters and the newline make 100 bytes, so a byte count divided by 100 is
    // a line count.
    text.resize(99, ' ');
    return text + "\n";
}

TEST_F(SdlInputTest, ALargeDatabaseReachesSdlOnlyForTheDevicesListed)
{
    std::string stickLine;
    const int index = AttachStickForDatabase(0x7a11, stickLine);
    ASSERT_GE(index, 0);
    ASSERT_FALSE(SDL_IsGameController(index));
    std::string db;
    for (int i = 0; i < 20000; ++i)
        db += UnrelatedLine(i);
    // The stick's line comes last, after 2,000,000 bytes of others, so it is found only if the
    // whole file was read.
    db += stickLine;
    KTempFolder folder;
    const std::filesystem::path path = folder.GetPath() / "gamecontrollerdb.txt";
    KWriteFileText(path, db);

    // SDL brings mappings of its own, so the checks below compare with this count and not with
    // zero.
    const int before = SDL_GameControllerNumMappings();
    std::unique_ptr<KInputDevices> devices = KCreateSdlInputDevices();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(20001, devices->AddControllerMappings(path.string()));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The time is only printed; a slow machine does not fail the test.
    printf("20,001 mapping lines (%zu bytes) read in %.1f ms\n", db.size(), ms);
    EXPECT_EQ(before, SDL_GameControllerNumMappings()) << "SDL is given nothing before a device is listed";
    EXPECT_TRUE(ListedAsGameController(*devices, "Database Stick"));
    EXPECT_EQ(before + 1, SDL_GameControllerNumMappings()) << "the listed device's line alone";
    EXPECT_TRUE(ListedAsGameController(*devices, "Database Stick"));
    EXPECT_EQ(before + 1, SDL_GameControllerNumMappings()) << "given once";
}

TEST_F(SdlInputTest, AnOversizedDatabaseIsReadOnlyToTheLastWholeLineUnderTheCap)
{
    std::string stickLine;
    ASSERT_GE(AttachStickForDatabase(0x7a12, stickLine), 0);
    KTempFolder folder;
    const std::filesystem::path sparse = folder.GetPath() / "sparse.txt", lines = folder.GetPath() / "lines.txt";
    // The stick's line, then 60 MB of nothing: never read whole.
    KWriteFileText(sparse, stickLine);
    // truncate lengthens the file with zero bytes that take up hardly any disk space.
    ASSERT_EQ(0, truncate(sparse.c_str(), off_t(64) << 20));
    // 100-byte lines past the cap: the one it cuts through is not taken.
    std::string many;
    // 50,000 lines of 100 bytes are 5,000,000 bytes. The cap has to stay below that for this test
    // to reach it.
    for (int i = 0; i < 50000; ++i)
        many += UnrelatedLine(i);
    KWriteFileText(lines, many);

    std::unique_ptr<KInputDevices> devices = KCreateSdlInputDevices();
    EXPECT_EQ(1, devices->AddControllerMappings(sparse.string()));
    EXPECT_TRUE(ListedAsGameController(*devices, "Database Stick"));
    // The division rounds down, which leaves out the line the cap cuts through. The result is the
    // count of this call alone: the one mapping from the sparse file is not added in.
    EXPECT_EQ(int(KControllerMappings::MaxFileBytes / 100), devices->AddControllerMappings(lines.string()));
}

TEST_F(SdlInputTest, APadPluggedInWhileRunningIsSelectedAtOnceAndUnpluggingDropsIt)
{
    KTempFolder root;
    KScopedEnv userRoot("KILN_USER_ROOT", root.Str());
    KApplication app;
    KApplication::Register(&app);
    // The application starts the input here in place of Start, with its user folder pointed at a
    // temporary one.
    app.InitializeInput();
    KInputMgr& input = KInputMgr::Instance();
    ASSERT_FALSE(input.IsXInputMode());

    ASSERT_GE(AttachVirtualPad(), 0);
    KEvent event;
    while (Queue->Poll(event))
        app.DispatchEvent(event);
    // No RefreshPads, Frame or Poll is called before this: dispatching the device event is enough
    // to select the pad.
    EXPECT_TRUE(input.IsXInputMode());
    EXPECT_TRUE(input.IsPadConnected(0));

    SDL_JoystickDetachVirtual(0);
    while (Queue->Poll(event))
        app.DispatchEvent(event);
    EXPECT_FALSE(input.IsXInputMode());
    EXPECT_FALSE(input.IsPadConnected(0));
    // A poll after the unplugging has to cope with the device being gone.
    KInputMgr::Instance().Poll(0.016f);
    // app is a local, so its registration must end before it is destroyed.
    KApplication::Register(nullptr);
}

} // namespace
