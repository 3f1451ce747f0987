/*
 * Checks how a list of device descriptions turns into slot ids. identify_joysticks walks the array
 * in order and gives each slot two ids: a 64-bit one made from the counts or the XInput type, and
 * a 128-bit one kept in id_hi and id_lo, which the tests compare as text. When ids are equal the
 * earlier device keeps its own and the later one counts up, in both forms, so the order of the
 * array decides the result.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "input/joystick_id.h"

namespace {

// Releases only the names. A descriptor number that a test stores in a slot is not closed here.
struct Slots {
    JoystickSlot slot[kJoystickSlots];
    ~Slots() {
        for (JoystickSlot& s : slot)
            g_free(s.name);
    }
};

// A pad as joydev, evdev and sysfs describe it.
JoystickDescription pad(int axes, int buttons, int evdev_axes, int hat_axes) {
    JoystickDescription d;
    d.node = "/dev/input/js0";
    d.name = "Pad";
    d.axes = axes;
    d.buttons = buttons;
    // -1 means there is no evdev node, and then the joydev counts are used. hat_axes counts single
    // axes, two to a hat: 8 evdev axes with 2 hat axes make 6 axes and 1 hat in the old id.
    d.evdev_axes = evdev_axes;
    d.evdev_hat_axes = hat_axes;
    return d;
}

JoystickDescription usb_pad(uint16_t vendor, uint16_t product, uint16_t version, int axes,
                            int buttons) {
    JoystickDescription d = pad(axes, buttons, axes, 0);
    d.has_input_id = true;
    d.bustype = 3;
    d.vendor = vendor;
    d.product = product;
    d.version = version;
    return d;
}

JoystickDescription xinput_pad(int type, int subtype) {
    JoystickDescription d = pad(6, 15, 6, 0);
    d.xinput_type = type;
    d.xinput_subtype = subtype;
    return d;
}

std::string id_1x(const JoystickSlot& slot) {
    return new_style_id_text(slot.id_hi, slot.id_lo);
}

TEST(JoystickOldStyleId, FoldsTheMd5OfTheCounts) {
    struct Case {
        int axes, balls, hats, buttons;
        uint64_t id;
    };
    const Case cases[] = {
        {2, 0, 0, 10, 0x42190AF389429475ull},
        {0, 0, 0, 0, 0x1AE103C718663533ull},
    };
    // The expected ids are literals because a changed hash would shift both sides of a comparison
    // that calls CalcOldStyleID for its expected value.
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
    const Case cases[] = {
        {1, 1, 0x01010000ull}, {0, 0, 0},           {1, 0x13, 0x01130000ull},
        {1, 0x14, 0x10000ull}, {2, 1, 0x10000ull},  {-1, -1, 0x10000ull},
        {1, -1, 0x10000ull},   {-1, 1, 0x10000ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xinput_unique_id(c.type, c.subtype), c.id) << c.type << "/" << c.subtype;
}

TEST(JoystickIds, BothVersionsFromTheDescription) {
    struct Case {
        const char* what;
        JoystickDescription device;
        uint64_t old_id;
        const char* new_id;
    };
    // The new id is 32 hex digits: bus, vendor, product, version, axes and buttons with four
    // digits each, then eight that are zero unless ids clash. 8 axes and 11 buttons read 0008000b.
    // The axes here include those of hats, so the row with a hat still shows 8 where the old id
    // has 6 and 1. Without sysfs ids the first sixteen digits are zero, and an id that is zero
    // throughout prints as "0x0". For XInput only the old id uses type and subtype.
    const Case cases[] = {
        // The emulator's documentation example: USB 046d:c21e, version 2020, 8 axes, 11 buttons.
        {"hats among the evdev axes", usb_pad(0x046d, 0xc21e, 0x2020, 8, 11),
         CalcOldStyleID(8, 0, 0, 11), "0x0003046dc21e20200008000b00000000"},
        {"6 stick axes and a hat", pad(8, 11, 8, 2), CalcOldStyleID(6, 0, 1, 11),
         "0x00000000000000000008000b00000000"},
        {"no evdev node: joydev counts", pad(8, 11, -1, 0), CalcOldStyleID(8, 0, 0, 11),
         "0x00000000000000000008000b00000000"},
        {"no axes, no buttons", pad(0, 0, 0, 0), 0x1AE103C718663533ull, "0x0"},
        {"2 axes, 10 buttons", pad(2, 10, 2, 0), 0x42190AF389429475ull,
         "0x00000000000000000002000a00000000"},
        {"XInput", xinput_pad(1, 1), 0x01010000ull, "0x00000000000000000006000f00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slots s;
        identify_joysticks(&c.device, 1, s.slot);
        EXPECT_EQ(s.slot[0].unique_id, c.old_id);
        EXPECT_EQ(id_1x(s.slot[0]), c.new_id);
        EXPECT_STREQ(s.slot[0].name, "Pad");
        // pad() leaves xinput_type at its default, so this also relies on that default being
        // negative for a device that is not XInput.
        EXPECT_EQ(s.slot[0].is_xinput, c.device.xinput_type >= 0 ? 1 : 0);
    }
}

TEST(JoystickIds, EqualIdsMoveTheLaterDeviceUp) {
    const JoystickDescription same = usb_pad(0x045e, 0x028e, 0x0114, 8, 11);
    const JoystickDescription other = usb_pad(0x046d, 0xc21e, 0x2020, 6, 10);
    // The different device in the middle must keep its own id and must not use up a step for the
    // equal ones around it.
    const JoystickDescription devices[] = {same, other, same, same};
    Slots s;
    identify_joysticks(devices, 4, s.slot);
    const uint64_t x = CalcOldStyleID(8, 0, 0, 11);
    EXPECT_EQ(s.slot[0].unique_id, x);
    EXPECT_EQ(s.slot[1].unique_id, CalcOldStyleID(6, 0, 0, 10));
    EXPECT_EQ(s.slot[2].unique_id, x + 1);
    EXPECT_EQ(s.slot[3].unique_id, x + 2); // past both earlier ones
    EXPECT_EQ(id_1x(s.slot[0]), "0x0003045e028e01140008000b00000000");
    // In the new id the count goes into the lowest digits, so bus, vendor, product and the counts
    // stay readable.
    EXPECT_EQ(id_1x(s.slot[2]), "0x0003045e028e01140008000b00000001");
    EXPECT_EQ(id_1x(s.slot[3]), "0x0003045e028e01140008000b00000002");
    EXPECT_EQ(id_1x(s.slot[1]), "0x0003046dc21e20200006000a00000000");
    for (int i = 4; i < kJoystickSlots; i++)
        EXPECT_EQ(s.slot[i].name, nullptr);

    // XInput pads and the fallback id count up the same way; the addition wraps.
    const JoystickDescription pads[] = {xinput_pad(1, 1), xinput_pad(1, 1), xinput_pad(1, 0x14),
                                        xinput_pad(2, 1)};
    // These form two separate groups. The first two pads start at 0x01010000; subtype 0x14 and
    // type 2 are both out of range, so the last two meet at 0x10000 and count up from there.
    Slots x_slots;
    identify_joysticks(pads, 4, x_slots.slot);
    EXPECT_EQ(x_slots.slot[0].unique_id, 0x01010000ull);
    EXPECT_EQ(x_slots.slot[1].unique_id, 0x01010001ull);
    EXPECT_EQ(x_slots.slot[2].unique_id, 0x10000ull);
    EXPECT_EQ(x_slots.slot[3].unique_id, 0x10001ull);
}

TEST(JoystickIds, AnIdTheEarlierDeviceMovedToIsPassedToo) {
    // The third device's id is taken by the first, and the id above by the second, which
    // moved there: the third climbs past both.
    JoystickDescription a = xinput_pad(1, 1);
    const JoystickDescription devices[] = {a, a, a};
    Slots s;
    identify_joysticks(devices, 3, s.slot);
    // Two steps from 0x01010000, since slot 0 holds that value and slot 1 holds 0x01010001.
    EXPECT_EQ(s.slot[2].unique_id, 0x01010002ull);
}

TEST(JoystickSlots, IdentifyingAgainAndClearing) {
    Slots s;
    // An empty slot has fd -1, because 0 is a valid descriptor.
    for (const JoystickSlot& slot : s.slot) {
        EXPECT_EQ(slot.unique_id, 1u);
        EXPECT_EQ(slot.fd, -1);
        EXPECT_EQ(slot.name, nullptr);
    }
    JoystickDescription d = pad(2, 4, 2, 0);
    identify_joysticks(&d, 1, s.slot);
    d.name = "Another";
    identify_joysticks(&d, 1, s.slot); // the old name is freed
    EXPECT_STREQ(s.slot[0].name, "Another");
    // Any value other than -1 would do here, as it only has to show that clearing resets the
    // field. The two id forms have different empty values: unique_id returns to 1, id_hi and id_lo
    // to 0.
    s.slot[0].fd = 5;
    clear_joystick_slot(&s.slot[0]);
    EXPECT_EQ(s.slot[0].name, nullptr);
    EXPECT_EQ(s.slot[0].unique_id, 1u);
    EXPECT_EQ(s.slot[0].id_hi, 0u);
    EXPECT_EQ(s.slot[0].id_lo, 0u);
    EXPECT_EQ(s.slot[0].fd, -1);
}

} // namespace
