/*
 * Gives each joystick two ids, one of 64 bits and one of 128, and keeps both unique among the
 * slots. identify_joysticks takes the devices in order, computes both ids from the description
 * alone, then raises a clashing id above those of the earlier slots. The order of the devices
 * therefore decides which of two equal ones keeps its plain id.
 */
#include "input/joystick_id.h"

#include <cinttypes>
#include <glib.h>

#include "shell/glib_ptr.h"

uint64_t CalcOldStyleID(int32_t axes, int32_t balls, int32_t hats, int32_t buttons) {
    const int32_t counts[4] = {axes, balls, hats, buttons};
    guint8 bytes[16];
    for (int i = 0; i < 4; i++) {
        const uint32_t v = static_cast<uint32_t>(counts[i]);
        // Shifting fixes the byte order whatever the host's: a count of 6 becomes 06 00 00 00.
        for (int b = 0; b < 4; b++)
            bytes[i * 4 + b] = static_cast<guint8>(v >> (8 * b));
    }

    GChecksum* md5 = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(md5, bytes, sizeof bytes);
    guint8 digest[16];
    gsize length = sizeof digest;
    g_checksum_get_digest(md5, digest, &length);
    g_checksum_free(md5);

    uint64_t id = 0;
    // Digest bytes 0 and 8 meet in the lowest byte of the id, 7 and 15 in the highest.
    for (int i = 0; i < 16; i++)
        id ^= static_cast<uint64_t>(digest[i]) << (8 * (i % 8));
    return id;
}

uint64_t xinput_unique_id(int type, int subtype) {
    // Compared as unsigned numbers, so an unknown -1 is out of range.
    const uint32_t t = static_cast<uint32_t>(type);
    const uint32_t s = static_cast<uint32_t>(subtype);
    // Type 1 with subtype 1 gives 0x1010000. Type 0 with subtype 1 gives 0x10000, the same as the
    // fallback below.
    if (s <= 0x13 && t <= 1)
        return (static_cast<uint64_t>(t) << 24) | (static_cast<uint64_t>(s) << 16);
    return 0x10000;
}

uint64_t old_style_id(const JoystickDescription& device) {
    // One known value is enough to come here; if the other is -1, the result is the fallback
    // 0x10000.
    if (device.xinput_type >= 0 || device.xinput_subtype >= 0)
        return xinput_unique_id(device.xinput_type, device.xinput_subtype);
    if (device.evdev_axes < 0)
        return CalcOldStyleID(device.axes, 0, 0, device.buttons);
    const int hat_axes = device.evdev_hat_axes;
    // Counts a device reports are small; the difference of any two wraps rather than overflow.
    const auto stick_axes = static_cast<int32_t>(static_cast<uint32_t>(device.evdev_axes) -
                                                 static_cast<uint32_t>(hat_axes));
    // evdev_axes includes the hat axes, and each hat has two: 8 axes with 2 of them for a hat
    // count as 6 axes and 1 hat.
    return CalcOldStyleID(stick_axes, 0, hat_axes / 2, device.buttons);
}

void new_style_id(const JoystickDescription& device, uint64_t* hi, uint64_t* lo) {
    // The cast to 16 bits keeps a negative value from spreading its sign bits over the
    // neighbouring fields.
    auto be16 = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
    *hi = be16(device.bustype) << 48 | be16(device.vendor) << 32 | be16(device.product) << 16 |
          be16(device.version);
    *lo = be16(device.axes) << 48 | be16(device.buttons) << 32;
}

std::string new_style_id_text(uint64_t hi, uint64_t lo) {
    if (hi == 0 && lo == 0)
        return "0x0";
    g_autofree char* text = g_strdup_printf("0x%016" PRIx64 "%016" PRIx64, hi, lo);
    return text;
}

void identify_joysticks(const JoystickDescription* devices, int count, JoystickSlot* slots) {
    for (int i = 0; i < count; i++) {
        JoystickSlot& slot = slots[i];
        const JoystickDescription& device = devices[i];
        replace_string(slot.name, g_strdup(device.name.c_str()));
        slot.is_xinput = device.xinput_type >= 0 || device.xinput_subtype >= 0;
        slot.unique_id = old_style_id(device);
        new_style_id(device, &slot.id_hi, &slot.id_lo);
        // Each id climbs past every earlier device's; the earlier ones keep theirs.
        for (bool moved = true; moved;) {
            // A raised id can land on one already passed, hence the repeated passes: after slots
            // with 6 and 5, a new 5 becomes 6 in the first pass and 7 in the second.
            moved = false;
            for (int j = 0; j < i; j++) {
                if (slots[j].unique_id == slot.unique_id) {
                    slot.unique_id++; // wraps like the emulator's
                    moved = true;
                }
            }
        }
        // The low 32 bits start at zero, so the second of two identical devices ends in 00000001
        // and its axes and buttons stay readable.
        for (bool moved = true; moved;) {
            moved = false;
            for (int j = 0; j < i; j++) {
                if (slots[j].id_hi == slot.id_hi && slots[j].id_lo == slot.id_lo) {
                    slot.id_lo++;
                    moved = true;
                }
            }
        }
    }
}

void clear_joystick_slot(JoystickSlot* slot) {
    // The descriptor is only forgotten here, so a node still open has to be closed before this
    // call.
    slot->fd = -1;
    slot->unique_id = 1;
    slot->id_hi = 0;
    slot->id_lo = 0;
    replace_string(slot->name, nullptr);
    slot->is_xinput = 0;
}
