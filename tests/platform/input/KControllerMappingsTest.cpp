// gamecontrollerdb.txt as the controller backend holds it: which lines are
// mappings for this system, and which a listed device is given.
#include "platform/input/KControllerMappings.h"

#include <gtest/gtest.h>

namespace {

using Guid = KControllerMappings::Guid;

// Bus 3, name checksum 0xabcd, vendor 0x1234, product 0x5678, version 0x0110.
const Guid kDevice = {0x03, 0x00, 0xcd, 0xab, 0x34, 0x12, 0x00, 0x00,
                      0x78, 0x56, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00};
// The bytes of kDevice in hex, except that the name checksum (digits 5 to 8) is zero where the
// device has cdab. Tests using it therefore rely on matching that looks past the checksum.
const char* const kPadGuid = "03000000341200007856000010010000"; // as databases write it

std::string Line(const char* guid, const char* rest) { return std::string(guid) + "," + rest; }

TEST(ControllerMappings, OnlyMappingLinesForThisSystemAreTaken)
{
    struct Case {
        std::string text;
        bool taken;
    };
    // The platform is compared without regard to case but as a whole value, so "linux" passes and
    // "Linuxes" does not; the comma after it may be missing. The GUID must be 32 hex digits:
    // "Short" has 31 and "Not hex" ends in g. The last case passes its length, 26, because a plain
    // literal would end at the zero byte.
    const Case cases[] = {
        {Line(kPadGuid, "Pad,a:b0,b:b1,platform:Linux,"), true},
        {Line(kPadGuid, "Pad,a:b0,platform:linux,"), true},
        {Line(kPadGuid, "Pad,platform:Linux"), true},
        {Line(kPadGuid, "Pad,a:b0,platform:Linux,\r"), true},
        {Line("03000000341200007856000010010000", "Pad,a:b0,platform:Windows,"), false},
        {Line(kPadGuid, "Pad,a:b0,"), false},
        {Line(kPadGuid, "Pad,a:b0,platform:Linuxes,"), false},
        {"# " + Line(kPadGuid, "Pad,platform:Linux,"), false},
        {"", false},
        {kPadGuid, false},
        {Line("0300000034120000785600001001000", "Short,platform:Linux,"), false},
        {Line("0300000034120000785600001001000g", "Not hex,platform:Linux,"), false},
        {Line("xinput", "XInput Controller,a:b0,platform:Linux,"), false},
        {std::string(kPadGuid) + std::string(",Zero\0byte,platform:Linux,", 26), false},
    };
    for (const Case& c : cases) {
        KControllerMappings mappings;
        EXPECT_EQ(c.taken ? 1u : 0u, mappings.Parse(c.text, "Linux")) << c.text;
        // This stops the test on a mismatch, as element 0 is read below.
        ASSERT_EQ(c.taken ? 1u : 0u, mappings.MatchesFor(kDevice).size()) << c.text;
        if (c.taken) {
            // The stored line has lost its carriage return; without one, find gives npos and
            // substr keeps the whole text.
            EXPECT_EQ(c.text.substr(0, c.text.find('\r')), *mappings.MatchesFor(kDevice)[0]);
        }
    }
}

TEST(ControllerMappings, ADeviceIsGivenTheLinesOfItsVendorAndProductWhateverTheChecksumOrVersion)
{
    KControllerMappings mappings;
    const std::string text = Line(kPadGuid, "Exact,platform:Linux,\n") +
                             Line("03000000341200007856000000000000", "Any version,platform:Linux,\n") +
                             Line("0300cdab341200007856000010010000", "With checksum,platform:Linux,\n") +
                             Line("03000000341200007956000010010000", "Other product,platform:Linux,\n") +
                             Line("05000000341200007856000010010000", "Bluetooth,platform:Linux,\n");
    // Parse filters by platform only, so lines for other devices count as well; choosing by device
    // is left to MatchesFor.
    EXPECT_EQ(5u, mappings.Parse(text, "Linux"));
    std::vector<std::string> names;
    // A GUID of 32 digits and its comma put the name at offset 33, up to the next comma.
    for (const std::string* line : mappings.MatchesFor(kDevice))
        names.push_back(line->substr(33, line->find(',', 33) - 33));
    // Matches keep the order of the file. Product 7956 and bus 05 are refused, while version 0000
    // is accepted.
    EXPECT_EQ((std::vector<std::string>{"Exact", "Any version", "With checksum"}), names);
}

TEST(ControllerMappings, ALaterLineReplacesOneWithTheSameGuidAndChecksum)
{
    KControllerMappings mappings;
    // Both lines have the same GUID text, but the crc field gives the second its own checksum, so
    // they are held side by side.
    mappings.Parse(Line(kPadGuid, "First,platform:Linux,\n") + Line(kPadGuid, "Checksummed,crc:abcd,platform:Linux,\n"),
                   "Linux");
    // A second Parse adds to what is held. This line has no crc field, so it replaces "First" and
    // leaves the checksummed line alone.
    mappings.Parse(Line("03000000341200007856000010010000", "Second,platform:Linux,\n"), "Linux");
    EXPECT_EQ(2u, mappings.Count());
    auto matches = mappings.MatchesFor(kDevice);
    ASSERT_EQ(2u, matches.size());
    EXPECT_EQ(Line(kPadGuid, "Second,platform:Linux,"), *matches[0]);
    EXPECT_EQ(Line(kPadGuid, "Checksummed,crc:abcd,platform:Linux,"), *matches[1]);
}

TEST(ControllerMappings, AHostileFileGivesADeviceOnlyItsNewestVariants)
{
    std::string text;
    for (int version = 0; version < 1000; ++version) {
        char guid[40];
        // The version fills four hex digits, 999 becoming 03e7, so the thousand GUIDs differ and
        // none replaces another.
        snprintf(guid, sizeof(guid), "030000003412000078560000%04x0000", version);
        text += Line(guid, ("V" + std::to_string(version) + ",platform:Linux,\n").c_str());
    }
    KControllerMappings mappings;
    // Parse counts each line it accepted, even those pushed out later by the limit; Count gives
    // what is still held.
    EXPECT_EQ(1000u, mappings.Parse(text, "Linux"));
    EXPECT_EQ(KControllerMappings::MaxPerDevice, mappings.Count());
    auto matches = mappings.MatchesFor(kDevice);
    ASSERT_EQ(KControllerMappings::MaxPerDevice, matches.size());
    // The newest line comes last. The commas around V999 make the whole name match.
    EXPECT_NE(std::string::npos, matches.back()->find(",V999,"));
}

} // namespace
