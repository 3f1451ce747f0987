/*
 * Reads 1.x binding texts into terms, writes terms back as text, and builds the pieces that key
 * and joystick capture use. read_binding_1x splits a text at blanks and groups the words between
 * operators; read_term then checks each group against the grammar of its device type. A group that
 * does not fit keeps its words as an unreadable term, so write_binding_1x can still put it back.
 * No state is shared between calls.
 */
#include "input/bindings_1x.h"

#include <cstring>
#include <glib.h>

namespace {

// Only a whole word counts, so an operator must have blanks around it; "a||b" stays one ordinary
// part.
bool is_operator(const std::string& token) {
    return token == "||" || token == "&&" || token == "&!";
}

// A decimal number of at most `digits` digits, no sign; -1 otherwise.
long decimal(const std::string& text, size_t digits = 9) {
    // The length is checked before the arithmetic: nine digits reach at most 999999999, which fits
    // even a 32-bit long. Leading zeros count towards the limit.
    if (text.empty() || text.size() > digits)
        return -1;
    long value = 0;
    for (char c : text) {
        if (!g_ascii_isdigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "0x" followed by hexadecimal digits; gives the digits in lower case.
bool hex_id(const std::string& text, std::string* digits) {
    // At least one digit must follow the prefix. The output is written only after the whole text
    // has passed.
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    std::string out;
    for (size_t i = 2; i < text.size(); i++) {
        if (!g_ascii_isxdigit(text[i]))
            return false;
        out += g_ascii_tolower(text[i]);
    }
    *digits = out;
    return true;
}

// Takes "<scancode>[+modifier...]", with modifiers in any order and letter case. It may set fields
// of the term before it fails, so the caller passes a copy.
bool read_keyboard(const std::string& input, BindingTerm* term) {
    const size_t plus = input.find('+');
    const long code = decimal(input.substr(0, plus), 3);
    // Three digits can reach 999, so the upper limit of 511 needs its own check.
    if (code < 0 || code >= 512)
        return false;
    term->scancode = int(code);
    size_t at = plus;
    while (at != std::string::npos) {
        const size_t next = input.find('+', at + 1);
        // For the last modifier next is npos, and the huge count that results is cut to the end of
        // the string by substr. A trailing "+" gives an empty word and is refused.
        g_autofree char* mod = g_ascii_strdown(input.substr(at + 1, next - at - 1).c_str(), -1);
        if (std::strcmp(mod, "ctrl") == 0)
            term->ctrl = true;
        else if (std::strcmp(mod, "alt") == 0)
            term->alt = true;
        else if (std::strcmp(mod, "shift") == 0)
            term->shift = true;
        else
            return false;
        at = next;
    }
    return true;
}

// "+", "-", "-+" or "+-" at the end of `rest`, which is removed; false when there is none.
bool take_polarity(std::string* rest) {
    // The two-character forms come first: taking only "+" from "0-+" would leave "0-", which is no
    // number. The size test requires something to remain before the sign.
    for (const char* pol : {"-+", "+-", "+", "-"}) {
        const size_t n = std::strlen(pol);
        if (rest->size() > n && rest->compare(rest->size() - n, n, pol) == 0) {
            rest->erase(rest->size() - n);
            return true;
        }
    }
    return false;
}

bool read_joystick(const std::string& input) {
    if (input.rfind("button_", 0) == 0) {
        const long n = decimal(input.substr(7), 4);
        return n >= 0 && n < 1024;
    }
    std::string rest;
    if (input.rfind("abs_", 0) == 0 || input.rfind("rel_", 0) == 0)
        rest = input.substr(4);
    else
        return false;
    // Removed before the polarity because it stands after it: "abs_0+g" becomes "0+" and then "0".
    if (!rest.empty() && rest.back() == 'g')
        rest.pop_back(); // the light-gun flag
    if (!take_polarity(&rest))
        return false;
    const long n = decimal(rest, 4);
    return n >= 0 && n < 1024;
}

bool read_mouse(const std::string& input) {
    if (input.rfind("button_", 0) == 0) {
        const std::string which = input.substr(7);
        return which == "left" || which == "middle" || which == "right" || which == "x1" ||
               which == "x2" || decimal(which, 3) >= 0;
    }
    std::string rest;
    if (input.rfind("cursor_", 0) == 0)
        rest = input.substr(7);
    else if (input.rfind("rel_", 0) == 0)
        rest = input.substr(4);
    else
        return false;
    // A motion needs a sign as well as an axis: "cursor_x+" passes, "cursor_x" does not.
    if (!take_polarity(&rest))
        return false;
    return rest == "x" || rest == "y";
}

// Reads the parts of one term into `term`; the kind stays unreadable when they do not fit.
void read_term(const std::vector<std::string>& parts, BindingTerm* term) {
    // Joined before any check, so that a term refused below still holds all its words, separated
    // by single blanks.
    for (const std::string& part : parts)
        term->text += (term->text.empty() ? "" : " ") + part;
    if (parts.size() < 3 || parts.size() > 4)
        return;
    if (parts.size() == 4 && decimal(parts[3], 5) > 65535)
        return; // the scale, 4.12 fixed point; read but not shown
    // decimal gives -1 for anything but one to five digits, which the upper-limit test above lets
    // through.
    if (parts.size() == 4 && decimal(parts[3], 5) < 0)
        return;
    g_autofree char* type = g_ascii_strdown(parts[0].c_str(), -1);
    std::string id;
    if (!hex_id(parts[1], &id))
        return;
    // Filled as a copy and assigned only at the end, so a refused term has nothing but its
    // operator and text.
    BindingTerm read = *term;
    read.input = parts[2];
    if (parts.size() == 4)
        read.scale = parts[3];
    if (std::strcmp(type, "keyboard") == 0) {
        if (!read_keyboard(parts[2], &read))
            return;
        read.kind = BindingTerm::kKeyboard;
    } else if (std::strcmp(type, "mouse") == 0) {
        if (!read_mouse(parts[2]))
            return;
        read.kind = BindingTerm::kMouse;
    } else if (std::strcmp(type, "joystick") == 0) {
        if (id.size() > 32 || !read_joystick(parts[2]))
            return;
        // Pads on the left to 32 digits, so "0x1f" becomes thirty zeros and "1f"; ids of different
        // written lengths can then be compared as strings.
        id.insert(0, 32 - id.size(), '0'); // "0x0" is the all-zero id
        read.kind = BindingTerm::kJoystick;
    } else {
        return;
    }
    read.device_id = id;
    *term = read;
}

} // namespace

std::vector<BindingTerm> read_binding_1x(const char* text) {
    std::vector<BindingTerm> terms;
    if (!text)
        return terms;
    g_auto(GStrv) tokens = g_strsplit_set(text, " \t", -1);
    std::vector<std::string> parts;
    std::string op;
    // Closes the term collected so far and keeps next_op for the one that follows. In "A || B",
    // where A and B stand for whole terms, A is stored with no operator and B with "||".
    auto flush = [&](const std::string& next_op) {
        // An operator with nothing before or after it still makes an (empty) term.
        if (!parts.empty() || !op.empty() || !next_op.empty()) {
            BindingTerm term;
            term.op = op;
            read_term(parts, &term);
            terms.push_back(term);
        }
        parts.clear();
        op = next_op;
    };
    for (int i = 0; tokens[i]; i++) {
        const std::string token = tokens[i];
        // Neighbouring blanks produce empty tokens, which are not parts of a term.
        if (token.empty())
            continue;
        if (is_operator(token))
            flush(token);
        else
            parts.push_back(token);
    }
    // Closes the last term, which no operator follows. After a trailing operator this adds an
    // empty term that holds it, so writing the terms back does not lose it.
    flush("");
    return terms;
}

std::string write_binding_1x(const std::vector<BindingTerm>& terms) {
    std::string text;
    auto add = [&text](const std::string& part) {
        // Skipping empty parts keeps stray blanks out when a term has no operator or no scale.
        if (part.empty())
            return;
        if (!text.empty())
            text += " ";
        text += part;
    };
    for (const BindingTerm& term : terms) {
        add(term.op);
        switch (term.kind) {
        case BindingTerm::kKeyboard:
            // Rebuilt from the fields, so the spelling becomes uniform: "keyboard 0x0
            // 004+Shift+ctrl" comes back as "keyboard 0x0 4+ctrl+shift".
            add(keyboard_binding_1x(term.scancode, term.ctrl, term.alt, term.shift));
            break;
        case BindingTerm::kJoystick: {
            // An id made only of zeros is shortened to "0x0"; any other keeps its full padded
            // length.
            const size_t first = term.device_id.find_first_not_of('0');
            add(joystick_binding_1x("0x" + (first == std::string::npos ? "0" : term.device_id),
                                    term.input));
            break;
        }
        case BindingTerm::kMouse:
            add("mouse 0x" + term.device_id + " " + term.input);
            break;
        case BindingTerm::kUnreadable:
            add(term.text);
            break;
        }
        // The text of an unreadable term already contains all its parts, a fourth one included.
        if (term.kind != BindingTerm::kUnreadable)
            add(term.scale);
    }
    return text;
}

// Only tells the two grammars apart by looking for "0x" anywhere; it does not check that the text
// can be read. Null gives false.
bool is_binding_1x(const char* text) {
    return text && (std::strstr(text, "0x") || std::strstr(text, "0X"));
}

// Used by both grammars. modkeys relies on each modifier following a "+" and starting with its own
// first letter.
std::string key_modifier_suffix(bool ctrl, bool alt, bool shift) {
    std::string text;
    if (ctrl)
        text += "+ctrl";
    if (alt)
        text += "+alt";
    if (shift)
        text += "+shift";
    return text;
}

std::string keyboard_binding_1x(int scancode, bool ctrl, bool alt, bool shift) {
    return "keyboard 0x0 " + std::to_string(scancode) + key_modifier_suffix(ctrl, alt, shift);
}

// The id is inserted as given, so the caller supplies its "0x".
std::string joystick_binding_1x(const std::string& id_text, const std::string& input) {
    return "joystick " + id_text + " " + input;
}

std::string joystick_button_input_1x(int button) {
    return "button_" + std::to_string(button);
}

std::string joystick_axis_input_1x(int axis, bool negative) {
    return "abs_" + std::to_string(axis) + (negative ? "-" : "+");
}

// Gives a stored 1.x input the wording used at capture: "button_3" becomes "Button 03" and
// "abs_1-" becomes "Axis 1 Up". Input that does not fit comes back unchanged.
std::string joystick_input_label(const std::string& input) {
    if (input.rfind("button_", 0) == 0) {
        const long n = decimal(input.substr(7), 4);
        if (n >= 0) {
            g_autofree char* label = g_strdup_printf("Button %02li", n);
            return label;
        }
        return input;
    }
    // Half axes only; the rest has no capture label of its own.
    if (input.rfind("abs_", 0) != 0 || input.size() < 6)
        return input;
    const char pol = input.back();
    // Drops the four characters of "abs_" and the final sign. The minimum size of 6 tested above
    // leaves at least one character here; for "abs_0-+" the rest is "0-", which is refused.
    const long n = decimal(input.substr(4, input.size() - 5), 4);
    if (n < 0 || (pol != '+' && pol != '-'))
        return input;
    const bool negative = pol == '-';
    // Even axes are horizontal and odd ones vertical, as in joystick_axis_input.
    const char* direction = n % 2 == 0 ? (negative ? "Left" : "Right") : (negative ? "Up" : "Down");
    g_autofree char* label = g_strdup_printf("Axis %li %s", n, direction);
    return label;
}
