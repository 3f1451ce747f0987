// Value texts of toggles, spin buttons and scales, and the option names built from builder ids.
#include <cmath>
#include <cstring>

#include "fuzz_target.h"
#include "settings/option_names.h"
#include "settings/value_text.h"

int fuzz_value_text(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int digits = in.byte() % 12;
    const std::string system = in.piece('\n');
    const std::string text = in.rest();

    toggle_active(text.c_str());
    const double number = number_from_value_text(text.c_str());
    FUZZ_CHECK(std::isfinite(number));
    // A number written with `digits` decimals reads back within half its last place.
    g_autofree gchar* written = number_value_text(number, digits);
    const double back = number_from_value_text(written);
    if (digits > 0)
        FUZZ_CHECK(std::fabs(back - number) <=
                   0.5 * std::pow(10.0, -digits) + std::fabs(number) * 1e-15);
    else
        FUZZ_CHECK(back ==
                   std::trunc(std::fmax(std::fmin(number, double(G_MAXINT)), double(G_MININT))));

    g_autofree gchar* prefix = system_prefix(system.c_str());
    FUZZ_CHECK(prefix != nullptr);
    g_autofree gchar* name = full_option_name(text.c_str(), system.c_str());
    FUZZ_CHECK(name != nullptr);
    if (text[0] == '.')
        FUZZ_CHECK(strcmp(name, (std::string(prefix) + text.c_str()).c_str()) == 0);
    else
        FUZZ_CHECK(strcmp(name, text.c_str()) == 0);
    FUZZ_CHECK(full_option_name(".tail", nullptr) == nullptr);
    option_key(name);
    return 0;
}
