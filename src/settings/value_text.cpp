#include "settings/value_text.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

bool toggle_active(const char* value) {
    return value != nullptr && strcmp(value, "1") == 0;
}

const char* toggle_value_text(bool active) {
    return active ? "1" : "0";
}

gchar* number_value_text(double value, int digits) {
    if (std::isnan(value))
        value = 0;
    if (digits > 0) {
        char format[16];
        g_snprintf(format, sizeof format, "%%.%df", digits);
        // Room for any double in fixed notation (309 integer digits), sign, point and decimals.
        std::vector<char> buffer(320 + size_t(digits));
        g_ascii_formatd(buffer.data(), int(buffer.size()), format, value);
        return g_strdup(buffer.data());
    }
    // The conversion truncates toward zero; beyond the int range it would be undefined.
    int whole;
    if (value >= double(INT_MAX))
        whole = INT_MAX;
    else if (value <= double(INT_MIN))
        whole = INT_MIN;
    else
        whole = int(value);
    return g_strdup_printf("%i", whole);
}

double number_from_value_text(const char* value) {
    if (value == nullptr)
        return 0;
    double number = g_ascii_strtod(value, nullptr);
    return std::isfinite(number) ? number : 0;
}
