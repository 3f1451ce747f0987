/*
 * Checks the 64-bit ids that joystick slots receive: a hash of the input counts for plain devices,
 * a value packed from type and subtype for devices whose GUID marks them as XInput. Helpers build
 * a device description, identify_joystick writes its id into the slot at the given index, and
 * equal ids are pushed apart. Plain devices and XInput pads settle a clash in opposite directions,
 * so the expected values depend on the order in which slots are filled.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "input/joystick_id.h"

namespace {

const char kPlainGuid[] = "030000005e0400008e02000010010000";
const char kXInputGuid[] = "00000000000000000000000000000000";

// Frees the names when a test ends, even after a failed assertion. g_free ignores null, so empty
// slots need no check.
struct Slots {
    JoystickSlot slot[kJoystickSlots];
    ~Slots() {
        for (JoystickSlot& s : slot)
            g_free(s.name);
    }
};

JoystickInfo plain_device(int axes, int hats, int buttons) {
    JoystickInfo info;
    info.guid = kPlainGuid;
    info.axes = axes;
    info.hats = hats;
    info.buttons = buttons;
    return info;
}

JoystickInfo xinput_device(int type, int subtype) {
    JoystickInfo info;
    info.guid = kXInputGuid;
    info.xinput_type = type;
    info.xinput_subtype = subtype;
    info.axes = 6;
    info.buttons = 15;
    info.hats = 1;
    return info;
}

TEST(JoystickOldStyleId, FoldsTheMd5OfTheCounts) {
    struct Case {
        int axes, balls, hats, buttons;
        uint64_t id;
    };
    // The four counts are hashed as 32-bit fields, and the two digest halves are XORed and read as
    // little-endian. For four zeros the MD5 is 4ae71336e44bf9bf 79d2752e234818a5, the XOR is
    // 33356618c703e11a, and reading its bytes lowest first gives 0x1AE103C718663533.
    const Case cases[] = {
        {2, 0, 0, 10, 0x42190AF389429475ull},
        {0, 0, 0, 0, 0x1AE103C718663533ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcOldStyleID(c.axes, c.balls, c.hats, c.buttons), c.id)
            << c.axes << " axes, " << c.hats << " hats, " << c.buttons << " buttons";
}

TEST(JoystickOldStyleId, EveryCountAndItsPositionMatter) {
    const uint64_t base = CalcOldStyleID(2, 0, 1, 10);
    EXPECT_NE(CalcOldStyleID(10, 0, 1, 2), base);
    EXPECT_NE(CalcOldStyleID(2, 1, 1, 10), base);
    EXPECT_NE(CalcOldStyleID(2, 0, 0, 10), base);
    // The counts are 32-bit fields: 256 buttons must not read as 0 buttons and 1 of something else.
    EXPECT_NE(CalcOldStyleID(0, 0, 0, 256), CalcOldStyleID(0, 0, 0, 0));
    EXPECT_NE(CalcOldStyleID(0, 0, 0, 256), CalcOldStyleID(0, 0, 1, 0));
}

TEST(JoystickXInputId, TypeAndSubtypeInRangeElseFallback) {
    struct Case {
        int type, subtype;
        uint64_t id;
    };
    // Type starts at bit 24 and subtype at bit 16, so type 1 with subtype 0x13 gives 0x01130000.
    // Subtype 0x14 and type 2 are just past the limits; one value out of range is enough to turn
    // the whole id into 0x10000.
    const Case cases[] = {
        {1, 1, 0x01010000ull}, {0, 0, 0},           {1, 0x13, 0x01130000ull},
        {1, 0x14, 0x10000ull}, {2, 1, 0x10000ull},  {-1, -1, 0x10000ull},
        {1, -1, 0x10000ull},   {-1, 1, 0x10000ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xinput_unique_id(c.type, c.subtype), c.id) << c.type << "/" << c.subtype;
}

TEST(JoystickXInputId, OnlyTheAllZeroGuidIsXInput) {
    EXPECT_TRUE(is_xinput_guid(kXInputGuid));
    EXPECT_FALSE(is_xinput_guid(kPlainGuid));
    // Zeros alone are not enough, the length counts too. The empty string has no non-zero digit,
    // so a check that only looks for one would accept it.
    EXPECT_FALSE(is_xinput_guid("0000000000000000000000000000000"));
    EXPECT_FALSE(is_xinput_guid(""));
    EXPECT_FALSE(is_xinput_guid(nullptr));
}

TEST(JoystickIdentify, TwoXInputPadsCountUpTheLaterOne) {
    Slots s;
    identify_joystick(0, xinput_device(1, 1), s.slot);
    identify_joystick(1, xinput_device(1, 1), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0x01010000ull);
    EXPECT_EQ(s.slot[1].unique_id, 0x01010001ull);
    EXPECT_EQ(s.slot[0].is_xinput, 1);
    EXPECT_EQ(s.slot[1].is_xinput, 1);
}

TEST(JoystickIdentify, XInputIdsClimbPastEveryEarlierOne) {
    // The third pad collides with X, then with X+1 which the second already took.
    Slots s;
    for (int i = 0; i < 3; i++)
        identify_joystick(i, xinput_device(1, 1), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0x01010000ull);
    EXPECT_EQ(s.slot[1].unique_id, 0x01010001ull);
    EXPECT_EQ(s.slot[2].unique_id, 0x01010002ull);
}

TEST(JoystickIdentify, SdlWithoutCapabilitiesGivesTheFallbackId) {
    Slots s;
    // The GUID already makes these XInput pads, so the failed range check leads to 0x10000 and not
    // to a hash of the counts.
    identify_joystick(0, xinput_device(-1, -1), s.slot);
    identify_joystick(1, xinput_device(-1, -1), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0x10000ull);
    EXPECT_EQ(s.slot[1].unique_id, 0x10001ull);
}

TEST(JoystickIdentify, IdenticalPlainDevicesMoveTheEarlierSlotsUp) {
    const uint64_t x = CalcOldStyleID(2, 0, 1, 12);
    Slots s;
    identify_joystick(0, plain_device(2, 1, 12), s.slot);
    identify_joystick(1, plain_device(2, 1, 12), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, x + 1);
    EXPECT_EQ(s.slot[1].unique_id, x);
    // The newest plain device keeps x and pushes the others. Slot 2 takes x, so slot 1 moves to x
    // + 1, which slot 0 holds, so slot 0 moves to x + 2. An id read earlier from a slot can
    // therefore change when another device arrives.
    identify_joystick(2, plain_device(2, 1, 12), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, x + 2);
    EXPECT_EQ(s.slot[1].unique_id, x + 1);
    EXPECT_EQ(s.slot[2].unique_id, x);
    EXPECT_EQ(s.slot[2].is_xinput, 0);
}

TEST(JoystickIdentify, DifferentDevicesKeepTheirIds) {
    Slots s;
    identify_joystick(0, plain_device(2, 0, 10), s.slot);
    identify_joystick(1, plain_device(0, 0, 0), s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0x42190AF389429475ull);
    EXPECT_EQ(s.slot[1].unique_id, 0x1AE103C718663533ull);
}

TEST(JoystickDuplicates, TheAdditionWrapsAround) {
    Slots s;
    s.slot[0].unique_id = 0xFFFFFFFFFFFFFFFFull;
    s.slot[1].unique_id = 0xFFFFFFFFFFFFFFFFull;
    // The index names the slot filled last; this rule moves the slot below it, and adding 1 to the
    // highest 64-bit value gives 0.
    CheckDuplicates(1, s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0u);
    EXPECT_EQ(s.slot[1].unique_id, 0xFFFFFFFFFFFFFFFFull);

    // The XInput rule moves the later slot, which wraps to 0 just the same.
    s.slot[0].unique_id = 0xFFFFFFFFFFFFFFFFull;
    s.slot[1].unique_id = 0xFFFFFFFFFFFFFFFFull;
    CheckDuplicatesXInput(1, s.slot);
    EXPECT_EQ(s.slot[0].unique_id, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(s.slot[1].unique_id, 0u);
}

TEST(JoystickDuplicates, AnXInputPadClimbsPastAnEarlierPlainDeviceWithItsId) {
    // The XInput rule runs first and moves the pad, so the earlier device keeps its id.
    Slots s;
    s.slot[0].unique_id = 0x01010000ull;
    identify_joystick(1, xinput_device(1, 1), s.slot);
    EXPECT_EQ(s.slot[1].unique_id, 0x01010001ull);
    EXPECT_EQ(s.slot[0].unique_id, 0x01010000ull);
}

TEST(JoystickSlots, EmptySlotsAndEventLookup) {
    Slots s;
    for (const JoystickSlot& slot : s.slot) {
        EXPECT_EQ(slot.unique_id, 1u);
        EXPECT_EQ(slot.joystick_id, 0);
        EXPECT_EQ(slot.name, nullptr);
    }
    s.slot[0].joystick_id = 7;
    s.slot[1].joystick_id = 9;
    s.slot[2].joystick_id = 9;
    // Slots 1 and 2 both hold 9 and the lower index wins. Looking up 0 finds slot 3, the first one
    // still at its default, so 0 works as a search for an unused slot.
    EXPECT_EQ(GetControllerIndex(7, s.slot), 0);
    EXPECT_EQ(GetControllerIndex(9, s.slot), 1);
    EXPECT_EQ(GetControllerIndex(0, s.slot), 3);
    EXPECT_EQ(GetControllerIndex(42, s.slot), -1);

    s.slot[1].name = g_strdup("Pad");
    s.slot[1].unique_id = 77;
    s.slot[1].is_xinput = 1;
    clear_joystick_slot(&s.slot[1]);
    EXPECT_EQ(s.slot[1].name, nullptr);
    EXPECT_EQ(s.slot[1].unique_id, 1u);
    EXPECT_EQ(s.slot[1].joystick_id, 0);
    EXPECT_EQ(s.slot[1].is_xinput, 0);
}

} // namespace
