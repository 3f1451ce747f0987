#include "input/scancodes.h"

#include <glib.h>

namespace {

// Indexed by evdev code, as SDL's Linux keyboard code maps them (0 = SDL_SCANCODE_UNKNOWN). The
// X server's keycodes stop at 255, so the codes beyond 247 can never arrive here.
const unsigned short kEvdevScancodes[] = {
    0,   // KEY_RESERVED
    41,  // KEY_ESC
    30,  // KEY_1
    31,  // KEY_2
    32,  // KEY_3
    33,  // KEY_4
    34,  // KEY_5
    35,  // KEY_6
    36,  // KEY_7
    37,  // KEY_8
    38,  // KEY_9
    39,  // KEY_0
    45,  // KEY_MINUS
    46,  // KEY_EQUAL
    42,  // KEY_BACKSPACE
    43,  // KEY_TAB
    20,  // KEY_Q
    26,  // KEY_W
    8,   // KEY_E
    21,  // KEY_R
    23,  // KEY_T
    28,  // KEY_Y
    24,  // KEY_U
    12,  // KEY_I
    18,  // KEY_O
    19,  // KEY_P
    47,  // KEY_LEFTBRACE
    48,  // KEY_RIGHTBRACE
    40,  // KEY_ENTER
    224, // KEY_LEFTCTRL
    4,   // KEY_A
    22,  // KEY_S
    7,   // KEY_D
    9,   // KEY_F
    10,  // KEY_G
    11,  // KEY_H
    13,  // KEY_J
    14,  // KEY_K
    15,  // KEY_L
    51,  // KEY_SEMICOLON
    52,  // KEY_APOSTROPHE
    53,  // KEY_GRAVE
    225, // KEY_LEFTSHIFT
    49,  // KEY_BACKSLASH
    29,  // KEY_Z
    27,  // KEY_X
    6,   // KEY_C
    25,  // KEY_V
    5,   // KEY_B
    17,  // KEY_N
    16,  // KEY_M
    54,  // KEY_COMMA
    55,  // KEY_DOT
    56,  // KEY_SLASH
    229, // KEY_RIGHTSHIFT
    85,  // KEY_KPASTERISK
    226, // KEY_LEFTALT
    44,  // KEY_SPACE
    57,  // KEY_CAPSLOCK
    58,  // KEY_F1
    59,  // KEY_F2
    60,  // KEY_F3
    61,  // KEY_F4
    62,  // KEY_F5
    63,  // KEY_F6
    64,  // KEY_F7
    65,  // KEY_F8
    66,  // KEY_F9
    67,  // KEY_F10
    83,  // KEY_NUMLOCK
    71,  // KEY_SCROLLLOCK
    95,  // KEY_KP7
    96,  // KEY_KP8
    97,  // KEY_KP9
    86,  // KEY_KPMINUS
    92,  // KEY_KP4
    93,  // KEY_KP5
    94,  // KEY_KP6
    87,  // KEY_KPPLUS
    89,  // KEY_KP1
    90,  // KEY_KP2
    91,  // KEY_KP3
    98,  // KEY_KP0
    99,  // KEY_KPDOT
    0,   // -
    148, // KEY_ZENKAKUHANKAKU
    100, // KEY_102ND
    68,  // KEY_F11
    69,  // KEY_F12
    135, // KEY_RO
    146, // KEY_KATAKANA
    147, // KEY_HIRAGANA
    138, // KEY_HENKAN
    136, // KEY_KATAKANAHIRAGANA
    139, // KEY_MUHENKAN
    139, // KEY_KPJPCOMMA
    88,  // KEY_KPENTER
    228, // KEY_RIGHTCTRL
    84,  // KEY_KPSLASH
    70,  // KEY_SYSRQ
    230, // KEY_RIGHTALT
    0,   // KEY_LINEFEED
    74,  // KEY_HOME
    82,  // KEY_UP
    75,  // KEY_PAGEUP
    80,  // KEY_LEFT
    79,  // KEY_RIGHT
    77,  // KEY_END
    81,  // KEY_DOWN
    78,  // KEY_PAGEDOWN
    73,  // KEY_INSERT
    76,  // KEY_DELETE
    0,   // KEY_MACRO
    127, // KEY_MUTE
    129, // KEY_VOLUMEDOWN
    128, // KEY_VOLUMEUP
    102, // KEY_POWER
    103, // KEY_KPEQUAL
    215, // KEY_KPPLUSMINUS
    72,  // KEY_PAUSE
    0,   // KEY_SCALE
    133, // KEY_KPCOMMA
    144, // KEY_HANGEUL
    145, // KEY_HANJA
    137, // KEY_YEN
    227, // KEY_LEFTMETA
    231, // KEY_RIGHTMETA
    101, // KEY_COMPOSE
    120, // KEY_STOP
    121, // KEY_AGAIN
    0,   // KEY_PROPS
    122, // KEY_UNDO
    0,   // KEY_FRONT
    124, // KEY_COPY
    0,   // KEY_OPEN
    125, // KEY_PASTE
    126, // KEY_FIND
    123, // KEY_CUT
    117, // KEY_HELP
    118, // KEY_MENU
    266, // KEY_CALC
    0,   // KEY_SETUP
    282, // KEY_SLEEP
    0,   // KEY_WAKEUP
    0,   // KEY_FILE
    0,   // KEY_SENDFILE
    0,   // KEY_DELETEFILE
    0,   // KEY_XFER
    283, // KEY_PROG1
    284, // KEY_PROG2
    264, // KEY_WWW
    0,   // KEY_MSDOS
    0,   // KEY_COFFEE
    0,   // KEY_ROTATE_DISPLAY
    0,   // KEY_CYCLEWINDOWS
    265, // KEY_MAIL
    274, // KEY_BOOKMARKS
    267, // KEY_COMPUTER
    270, // KEY_BACK
    271, // KEY_FORWARD
    0,   // KEY_CLOSECD
    281, // KEY_EJECTCD
    0,   // KEY_EJECTCLOSECD
    258, // KEY_NEXTSONG
    261, // KEY_PLAYPAUSE
    259, // KEY_PREVIOUSSONG
    260, // KEY_STOPCD
    0,   // KEY_RECORD
    285, // KEY_REWIND
    0,   // KEY_PHONE
    0,   // KEY_ISO
    0,   // KEY_CONFIG
    269, // KEY_HOMEPAGE
    273, // KEY_REFRESH
    0,   // KEY_EXIT
    0,   // KEY_MOVE
    0,   // KEY_EDIT
    0,   // KEY_SCROLLUP
    0,   // KEY_SCROLLDOWN
    182, // KEY_KPLEFTPAREN
    183, // KEY_KPRIGHTPAREN
    0,   // KEY_NEW
    0,   // KEY_REDO
    104, // KEY_F13
    105, // KEY_F14
    106, // KEY_F15
    107, // KEY_F16
    108, // KEY_F17
    109, // KEY_F18
    110, // KEY_F19
    111, // KEY_F20
    112, // KEY_F21
    113, // KEY_F22
    114, // KEY_F23
    115, // KEY_F24
    0,   // -
    0,   // -
    0,   // -
    0,   // -
    0,   // -
    0,   // KEY_PLAYCD
    0,   // KEY_PAUSECD
    0,   // KEY_PROG3
    0,   // KEY_PROG4
    0,   // KEY_ALL_APPLICATIONS
    0,   // KEY_SUSPEND
    0,   // KEY_CLOSE
    0,   // KEY_PLAY
    286, // KEY_FASTFORWARD
    0,   // KEY_BASSBOOST
    70,  // KEY_PRINT
    0,   // KEY_HP
    0,   // KEY_CAMERA
    0,   // KEY_SOUND
    0,   // KEY_QUESTION
    0,   // KEY_EMAIL
    0,   // KEY_CHAT
    268, // KEY_SEARCH
    0,   // KEY_CONNECT
    0,   // KEY_FINANCE
    0,   // KEY_SPORT
    0,   // KEY_SHOP
    0,   // KEY_ALTERASE
    0,   // KEY_CANCEL
    275, // KEY_BRIGHTNESSDOWN
    276, // KEY_BRIGHTNESSUP
    0,   // KEY_MEDIA
    277, // KEY_SWITCHVIDEOMODE
    278, // KEY_KBDILLUMTOGGLE
    279, // KEY_KBDILLUMDOWN
    280, // KEY_KBDILLUMUP
    0,   // KEY_SEND
    0,   // KEY_REPLY
    0,   // KEY_FORWARDMAIL
    0,   // KEY_SAVE
    0,   // KEY_DOCUMENTS
    0,   // KEY_BATTERY
    0,   // KEY_BLUETOOTH
    0,   // KEY_WLAN
    0,   // KEY_UWB
    0,   // KEY_UNKNOWN
    0,   // KEY_VIDEO_NEXT
    0,   // KEY_VIDEO_PREV
    0,   // KEY_BRIGHTNESS_CYCLE
    0,   // KEY_BRIGHTNESS_AUTO
    0,   // KEY_DISPLAY_OFF
    0,   // KEY_WWAN
    0,   // KEY_RFKILL
};

} // namespace

int evdev_to_scancode(int evdev_code) {
    if (evdev_code < 0 || evdev_code >= int(G_N_ELEMENTS(kEvdevScancodes)))
        return 0;
    return kEvdevScancodes[evdev_code];
}

int hardware_keycode_to_scancode(unsigned hardware_keycode) {
    if (hardware_keycode < 8)
        return 0;
    return evdev_to_scancode(int(hardware_keycode - 8));
}

bool is_modifier_scancode(int scancode) {
    return scancode >= 224 && scancode <= 231; // LCtrl … RGUI
}
