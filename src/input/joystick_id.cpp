#include "input/joystick_id.h"

#include <cstring>
#include <glib.h>

uint64_t CalcOldStyleID(int32_t axes, int32_t balls, int32_t hats, int32_t buttons) {
    const int32_t counts[4] = {axes, balls, hats, buttons};
    guint8 bytes[16];
    for (int i = 0; i < 4; i++) {
        const uint32_t v = static_cast<uint32_t>(counts[i]);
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
    for (int i = 0; i < 16; i++)
        id ^= static_cast<uint64_t>(digest[i]) << (8 * (i % 8));
    return id;
}

bool is_xinput_guid(const char* guid) {
    return guid && std::strcmp(guid, "00000000000000000000000000000000") == 0;
}

uint64_t xinput_unique_id(int type, int subtype) {
    // Compared as unsigned numbers, so an unknown -1 is out of range.
    const uint32_t t = static_cast<uint32_t>(type);
    const uint32_t s = static_cast<uint32_t>(subtype);
    if (s <= 0x13 && t <= 1)
        return (static_cast<uint64_t>(t) << 24) | (static_cast<uint64_t>(s) << 16);
    return 0x10000;
}

int GetJoy(int index, const JoystickInfo& info, JoystickSlot* slots) {
    slots[index].unique_id = CalcOldStyleID(info.axes, 0, info.hats, info.buttons);
    return 1;
}

void identify_joystick(int index, const JoystickInfo& info, JoystickSlot* slots) {
    JoystickSlot& slot = slots[index];
    slot.is_xinput = 0;
    if (is_xinput_guid(info.guid)) {
        slot.unique_id = xinput_unique_id(info.xinput_type, info.xinput_subtype);
        slot.is_xinput = 1;
        CheckDuplicatesXInput(index, slots);
    } else {
        GetJoy(index, info, slots);
    }
    CheckDuplicates(index, slots);
}

void CheckDuplicates(int index, JoystickSlot* slots) {
    for (int j = 0; j < index; j++) {
        if (slots[j].unique_id == slots[index].unique_id) {
            slots[j].unique_id = slots[index].unique_id + 1; // wraps like the emulator's
            CheckDuplicates(j, slots);
        }
    }
}

void CheckDuplicatesXInput(int index, JoystickSlot* slots) {
    for (int j = 0; j < index; j++) {
        if (slots[j].unique_id == slots[index].unique_id) {
            slots[index].unique_id++;
            CheckDuplicatesXInput(index, slots);
        }
    }
}

int GetControllerIndex(int32_t joystick_id, const JoystickSlot* slots) {
    for (int i = 0; i < kJoystickSlots; i++)
        if (slots[i].joystick_id == joystick_id)
            return i;
    return -1;
}

void clear_joystick_slot(JoystickSlot* slot) {
    slot->joystick = nullptr;
    slot->joystick_id = 0;
    slot->unique_id = 1;
    g_free(slot->name);
    slot->name = nullptr;
    slot->is_xinput = 0;
}
