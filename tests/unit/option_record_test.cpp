/*
 * Stores option values in a record, marks changes with an origin, drops them again and lays
 * override files on top, checking what the queries report after each step. The fixture gives each
 * test a new record and frees it afterwards, so no entry passes from one test to the next. Names
 * go in with their leading "-", while layers and key lookups use them without it, and both forms
 * must reach the same entry. Values and changes are separate: a value can be stored without being
 * a change, and a change can be dropped while its value stays.
 */
#include "settings/option_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Record : public ::testing::Test {
  protected:
    // Runs even when an ASSERT leaves the test body early, so the record is released on that path
    // too.
    ~Record() override { free_option_record(&record_); }
    OptionRecord record_ = new_option_record();
};

TEST_F(Record, AValueReadsTheSameByEitherForm) {
    store_option_value(record_, "-nes.xscale", "2");
    store_option_value(record_, "-video.driver", nullptr);
    const struct {
        const char* full_name;
        const char* key;
        // A null value alone cannot tell an option stored without a value from one never stored;
        // only the result of find_stored_value does.
        bool present;
        const char* value;
    } cases[] = {
        {"-nes.xscale", "nes.xscale", true, "2"},
        {"-video.driver", "video.driver", true, nullptr}, // a line without a value
        {"-sound.volume", "sound.volume", false, nullptr},
        {"", "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full_name);
        EXPECT_STREQ(stored_value(record_, c.full_name), c.value);
        EXPECT_STREQ(stored_value(record_, OptionKey{c.key}), c.value);
        // A start value that no case expects: for an absent option the call must set the output to
        // null, not leave it as it was.
        const char* found = "untouched";
        EXPECT_EQ(find_stored_value(record_, c.full_name, &found), c.present);
        EXPECT_STREQ(found, c.value);
    }
    // Nothing is stored or counted as a change by merely storing a value.
    EXPECT_TRUE(changed_option_names(record_).empty());
    // The cast picks the full-name form by its type. A null name in either form reads as not
    // stored.
    EXPECT_EQ(stored_value(record_, static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(stored_value(record_, OptionKey{nullptr}), nullptr);
}

TEST_F(Record, AChangeKeepsItsValueNameAndOrigin) {
    store_option_value(record_, "-nes.xscale", "1");
    record_option_change(record_, "-nes.xscale", "3", OptionOrigin::changed_now);
    record_option_change(record_, "-netplay.password", "a\nb", OptionOrigin::restored);
    store_option_value(record_, "-video.fs", "1");
    // No value is passed here, so the "1" stored just before must remain the option's value.
    mark_option_changed(record_, "-video.fs", OptionOrigin::after_run);
    // A later change of the same option replaces its value and its origin.
    record_option_change(record_, "-netplay.password", "c", OptionOrigin::changed_now);

    const struct {
        const char* name;
        const char* value;
        OptionOrigin origin;
    } cases[] = {
        {"-nes.xscale", "3", OptionOrigin::changed_now},
        {"-netplay.password", "c", OptionOrigin::changed_now},
        {"-video.fs", "1", OptionOrigin::after_run},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(is_option_changed(record_, c.name));
        EXPECT_STREQ(stored_value(record_, c.name), c.value);
        EXPECT_EQ(change_origin(record_, c.name), c.origin);
    }
    // An option that never changed has the origin unknown, which is an ordinary answer and not an
    // error.
    EXPECT_FALSE(is_option_changed(record_, "-sound.volume"));
    EXPECT_EQ(change_origin(record_, "-sound.volume"), OptionOrigin::unknown);
}

TEST_F(Record, ChangedNamesComeInByteOrderWhateverTheirEntry) {
    const char* const entered[] = {"-video.fs", "-cheats",      "-nes.xscale",
                                   "-Z",        "-nes.input.x", "-ёж"};
    // Entered out of order on purpose. Bytes decide the result: "Z" (0x5A) sorts before "c"
    // (0x63), and the Cyrillic name, which begins with 0xD1 in UTF-8, comes last only if bytes
    // compare as unsigned.
    for (const char* name : entered)
        record_option_change(record_, name, "1", OptionOrigin::changed_now);
    record_option_change(record_, "-cheats", "0", OptionOrigin::changed_now); // once only
    // Copied into strings so that the comparison is by text and not by pointer.
    std::vector<std::string> names;
    for (const char* name : changed_option_names(record_))
        names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"-Z", "-cheats", "-nes.input.x", "-nes.xscale",
                                               "-video.fs", "-ёж"}));
}

TEST_F(Record, DroppingAChangeKeepsTheValue) {
    record_option_change(record_, "-nes.xscale", "3", OptionOrigin::changed_now);
    record_option_change(record_, "-video.fs", "1", OptionOrigin::restored);
    drop_option_change(record_, "-nes.xscale");
    // Dropping an option that was never changed must do nothing, and must leave the other change
    // in place.
    drop_option_change(record_, "-never.changed");
    EXPECT_FALSE(is_option_changed(record_, "-nes.xscale"));
    EXPECT_EQ(change_origin(record_, "-nes.xscale"), OptionOrigin::unknown);
    EXPECT_STREQ(stored_value(record_, "-nes.xscale"), "3");
    ASSERT_EQ(changed_option_names(record_).size(), 1u);
    EXPECT_STREQ(changed_option_names(record_)[0], "-video.fs");

    drop_option_changes(record_);
    EXPECT_TRUE(changed_option_names(record_).empty());
    EXPECT_EQ(change_origin(record_, "-video.fs"), OptionOrigin::unknown);
    EXPECT_STREQ(stored_value(record_, "-video.fs"), "1");

    clear_stored_values(record_);
    EXPECT_EQ(stored_value(record_, "-video.fs"), nullptr);
}

TEST_F(Record, ARecordWithoutOriginsStillRecordsChanges) {
    // Built from the fixture's own values and changed members, with no place for origins. Only
    // record_ is passed to free_option_record, so plain must not be freed as well.
    OptionRecord plain{record_.values, record_.changed, nullptr};
    record_option_change(plain, "-nes.xscale", "2", OptionOrigin::restored);
    EXPECT_TRUE(is_option_changed(plain, "-nes.xscale"));
    EXPECT_EQ(change_origin(plain, "-nes.xscale"), OptionOrigin::unknown);
    drop_option_changes(plain);
    EXPECT_FALSE(is_option_changed(plain, "-nes.xscale"));
}

TEST_F(Record, TheLastLayerThatSetsAnOptionWins) {
    store_option_value(record_, "-nes.xscale", "1");
    store_option_value(record_, "-video.fs", "0");
    const OptionLayer module{"/h/nes.cfg", {{"nes.xscale", "2"}, {"nes.yscale", "2"}}};
    const OptionLayer game{"/h/pgconfig/Game.nes.cfg", {{"nes.xscale", "4"}}};
    // Later layers win: nes.xscale is 1 in the record, 2 in module and 4 in game, so 4 is
    // effective. The results are compared by the address of the layer, so both layers must outlive
    // the checks.
    const std::vector<const OptionLayer*> layers{&module, &game};
    const struct {
        const char* name;
        const char* value;
        // Null when no layer sets the option, whether its value then comes from the record or it
        // has none.
        const OptionLayer* layer;
    } cases[] = {
        {"-nes.xscale", "4", &game},
        {"-nes.yscale", "2", &module},
        {"-video.fs", "0", nullptr},
        {"-sound.volume", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectiveValue effective = effective_value(record_, layers, c.name);
        EXPECT_STREQ(effective.value, c.value);
        EXPECT_EQ(effective.layer, c.layer);
    }
    EXPECT_STREQ(effective_value(record_, {}, "-nes.xscale").value, "1");
    // A null entry among the layers is skipped, and the layer before it still counts.
    EXPECT_STREQ(effective_value(record_, {&module, nullptr}, "-nes.xscale").value, "2");
}

} // namespace
