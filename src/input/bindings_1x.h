// Binding texts of the emulator's 1.x versions: terms "TYPE 0xID INPUT [SCALE]" joined by
// " || ", " && " and " &! ", with SDL 2 scancodes for keys and 128-bit joystick ids.
#pragma once

#include <string>
#include <vector>

// One term of a 1.x binding as read.
struct BindingTerm {
    enum Kind {
        kUnreadable, // not in the grammar (an unknown device type, a bad id or input, …)
        kKeyboard,
        kJoystick,
        kMouse,
    };
    Kind kind = kUnreadable;
    std::string op;        // the operator before the term: "", "||", "&&" or "&!"
    std::string text;      // the term as it stands, blanks between its parts made single
    std::string device_id; // 32 lower-case hex digits for a joystick, else the digits given
    int scancode = 0;      // keyboard
    bool ctrl = false, alt = false, shift = false;
    std::string input; // joystick and mouse: "button_3", "abs_1-", "cursor_x-+", …
    std::string scale; // the optional scale, as given
};

// Splits a binding into its terms. Terms the grammar does not allow come back unreadable,
// never dropped; an empty or blank text has no terms.
std::vector<BindingTerm> read_binding_1x(const char* text);

// Tells whether the 1.x emulator reads a value by its own grammar: a value with no "0x"
// anywhere is read the 0.9.x way.
bool is_binding_1x(const char* text);

// The text of read terms as the emulator writes it: single blanks, operators between terms,
// modifiers in their order, ids in lower case. Unreadable terms are kept as they stand.
std::string write_binding_1x(const std::vector<BindingTerm>& terms);

// "+ctrl", "+alt", "+shift" in that order, as both versions write a key's modifiers after it.
std::string key_modifier_suffix(bool ctrl, bool alt, bool shift);
// "keyboard 0x0 <scancode>" and the key's modifier suffix.
std::string keyboard_binding_1x(int scancode, bool ctrl, bool alt, bool shift);
// "joystick 0x<32 hex digits> <input>"; the emulator writes "0x0" for an id that is all zero.
std::string joystick_binding_1x(const std::string& id_text, const std::string& input);
// "button_N"; "abs_N+" or "abs_N-" for a half axis.
std::string joystick_button_input_1x(int button);
std::string joystick_axis_input_1x(int axis, bool negative);

// The label of a joystick input ("Button 03", "Axis 1 Up"), as a capture shows it; the input
// itself for anything else the grammar allows (full axes, relative axes).
std::string joystick_input_label(const std::string& input);
