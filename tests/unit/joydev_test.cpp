// Joystick nodes and their sysfs entries read from a fake tree, and joydev records from a pipe.
#include <gtest/gtest.h>

#include <glib-unix.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <string>

#include "platform/joydev.h"
#include "temp_dir.h"

namespace {

// Builds the id files of a fake sysfs tree below root_, which the tests then pass as the folder to
// read. cls picks the branch, "class" or "bus".
class FakeTree : public TempDir {
  protected:
    void write_id(const std::string& cls, const char* js, const char* bus, const char* vendor,
                  const char* product, const char* version) {
        const std::string id = cls + "/input/" + js + "/device/id/";
        write(id + "bustype", bus);
        write(id + "vendor", vendor);
        write(id + "product", product);
        write(id + "version", version);
    }
};

TEST_F(FakeTree, NodesInVersionOrderAndTheFolderWithMore) {
    // Only the names matter, so the files are empty. Sorting as plain text would put js10 before
    // js2, and event3 and mouse0 must be left out.
    for (const char* name : {"js10", "js2", "js0", "event3", "mouse0"})
        write(std::string("input/") + name, "");
    std::vector<std::string> nodes = joystick_nodes(root_.c_str());
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], root_ + "/input/js0");
    EXPECT_EQ(nodes[1], root_ + "/input/js2");
    EXPECT_EQ(nodes[2], root_ + "/input/js10");

    // More of them directly in the folder: those are the ones.
    for (const char* name : {"js1", "js0", "js3", "js4"})
        write(name, "");
    // Four nodes in the folder itself now outnumber the three in input/, so the result switches
    // over completely and the two lists are not merged.
    nodes = joystick_nodes(root_.c_str());
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0], root_ + "/js0");
    EXPECT_EQ(nodes[3], root_ + "/js4");
    EXPECT_TRUE(joystick_nodes((root_ + "/missing").c_str()).empty());
}

TEST_F(FakeTree, InputIdsFromSysfsAndGarbageInThem) {
    write_id("class", "js0", "0003\n", "046d\n", "c21e\n", "2020\n");
    write_id("class", "js1", "0003\n", "zz6d\n", "c21e\n", "2020\n");  // garbage
    write_id("class", "js2", "0003\n", "046d\n", "c21e\n", "");        // empty
    write_id("class", "js3", "0003\n", "046d\n", "c21e\n", "20201\n"); // too long
    write_id("class", "js4", "0005\n", "045e\n", "02e0\n", "0903\n");
    write_id("bus", "js4", "0003\n", "045e\n", "028e\n", "0114\n"); // tried before the class
    JoystickDescription d;
    ASSERT_TRUE(read_joystick_input_id(root_.c_str(), "js0", &d));
    EXPECT_TRUE(d.has_input_id);
    EXPECT_EQ(d.bustype, 3);
    EXPECT_EQ(d.vendor, 0x046d);
    EXPECT_EQ(d.product, 0xc21e);
    EXPECT_EQ(d.version, 0x2020);
    // One bad file of the four rejects the whole id. In js2 and js3 the vendor is fine and only
    // the version is bad, yet vendor must stay 0, so a failed read may not leave a partial result.
    // js9 has no files at all.
    for (const char* js : {"js1", "js2", "js3", "js9"}) {
        JoystickDescription none;
        EXPECT_FALSE(read_joystick_input_id(root_.c_str(), js, &none)) << js;
        EXPECT_FALSE(none.has_input_id) << js;
        EXPECT_EQ(none.vendor, 0) << js;
    }
    JoystickDescription both;
    ASSERT_TRUE(read_joystick_input_id(root_.c_str(), "js4", &both));
    EXPECT_EQ(both.product, 0x028e);

    // A node that is no joystick (a plain file here) is not opened.
    write("input/js0", "");
    JoystickDescription file;
    EXPECT_EQ(open_joystick_node(root_ + "/input/js0", root_.c_str(), root_.c_str(), &file), -1);
    EXPECT_EQ(open_joystick_node(root_ + "/input/js7", root_.c_str(), root_.c_str(), &file), -1);
    int axes = 0, hats = 0;
    EXPECT_FALSE(read_joystick_evdev_axes(root_.c_str(), root_.c_str(), "js0", &axes, &hats));
}

TEST(JoydevRecords, ReadFromAPipeUntilItEnds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Without this the first read would block for ever on the empty pipe. The reader returns 1 for
    // a record, 0 when none is waiting and -1 at the end.
    g_unix_set_fd_nonblocking(fds[0], TRUE, nullptr);
    JoydevEvent event;
    EXPECT_EQ(read_joydev_event(fds[0], &event), 0); // nothing waiting
    // js_event holds time, value, type and number, in that order.
    struct js_event records[2] = {{100, -32767, JS_EVENT_AXIS, 6}, {101, 1, JS_EVENT_BUTTON, 3}};
    ASSERT_EQ(::write(fds[1], records, sizeof records), ssize_t(sizeof records));
    ASSERT_EQ(read_joydev_event(fds[0], &event), 1);
    EXPECT_EQ(event.type, unsigned(JS_EVENT_AXIS));
    EXPECT_EQ(event.number, 6);
    EXPECT_EQ(event.value, -32767);
    ASSERT_EQ(read_joydev_event(fds[0], &event), 1);
    EXPECT_EQ(event.type, unsigned(JS_EVENT_BUTTON));
    EXPECT_EQ(event.number, 3);

    // Woken by the other end closing: the node is dropped from the wait, which still returns.
    std::vector<int> waited = {fds[0], -1};
    int wake[2];
    ASSERT_TRUE(open_wake_pipe(wake));
    // With the only write end closed, fds[0] reports a hang-up. The wait sets its entry to -1 but
    // leaves the descriptor open, as the read and the close further down still use it.
    close(fds[1]);
    ASSERT_TRUE(wait_joydev_events(&waited, wake[0]));
    EXPECT_EQ(waited[0], -1);
    EXPECT_EQ(read_joydev_event(fds[0], &event), -1);
    // Both entries are now -1, so the wake pipe is all that can end the next wait, and it has to
    // be written to beforehand.
    send_wake(wake[1]);
    ASSERT_TRUE(wait_joydev_events(&waited, wake[0]));
    drain_wake(wake[0]);
    close(fds[0]);
    close(wake[0]);
    close(wake[1]);
}

} // namespace
