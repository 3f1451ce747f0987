/*
 * Lists the joydev nodes, opens and describes each, and then delivers their events. A description
 * joins three sources: ioctls on the node itself, the axis bits of the evdev node that sysfs names
 * beside it, and the id files in sysfs; only the first is required. For events, a caller waits on
 * the nodes together with the read end of a wake pipe, drains that pipe, and reads each node until
 * it reports nothing waiting. Descriptors are plain integers throughout, so whoever receives one
 * must close it.
 */
#include "platform/joydev.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <glib-unix.h>

#include <algorithm>
#include <cstring>
#include <glib.h>

namespace {

// The js* entries of one folder, as full paths.
std::vector<std::string> js_entries(const std::string& folder) {
    std::vector<std::string> names;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir)
        return names;
    while (const char* name = g_dir_read_name(dir))
        if (g_str_has_prefix(name, "js"))
            names.push_back(name);
    g_dir_close(dir);
    // The folder is read in no particular order, and a plain text sort would put js10 before js2.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strverscmp(a.c_str(), b.c_str()) < 0;
    });
    for (std::string& name : names)
        name = folder + "/" + name;
    return names;
}

// Accepts exactly four hex digits once surrounding blanks are stripped, so "046d" with its newline
// gives 0x046d, while "46d" or "0x46" is refused. On failure `value` is left as it was.
bool read_hex16(const std::string& path, uint16_t* value) {
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr) || length > 16)
        return false;
    g_strstrip(text);
    if (std::strlen(text) != 4)
        return false;
    for (const char* c = text; *c; c++)
        if (!g_ascii_isxdigit(*c))
            return false;
    *value = static_cast<uint16_t>(g_ascii_strtoull(text, nullptr, 16));
    return true;
}

// Both ends are inclusive, and bit i sits in byte i / 8 at position i % 8: bit 17 is bit 1 of byte
// 2.
int count_bits(const unsigned char* bits, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; i++)
        if (bits[i / 8] & (1u << (i % 8)))
            n++;
    return n;
}

} // namespace

std::vector<std::string> joystick_nodes(const char* dev_root) {
    const std::string root = dev_root;
    std::vector<std::string> in_input = js_entries(root + "/input");
    std::vector<std::string> in_root = js_entries(root);
    // On a tie the nodes under input win; the two lists are never merged, so a device present in
    // both is not listed twice.
    return in_root.size() > in_input.size() ? in_root : in_input;
}

bool read_joystick_input_id(const char* sys_root, const char* js_name,
                            JoystickDescription* device) {
    static const char* const kClasses[] = {"subsystem", "bus", "block", "class"};
    for (const char* cls : kClasses) {
        const std::string id =
            std::string(sys_root) + "/" + cls + "/input/" + js_name + "/device/id/";
        uint16_t bus, vendor, product, version;
        // All four files must come from the same class folder, and `device` is written only after
        // the last one has been read, so a partial id never reaches it.
        if (read_hex16(id + "bustype", &bus) && read_hex16(id + "vendor", &vendor) &&
            read_hex16(id + "product", &product) && read_hex16(id + "version", &version)) {
            device->has_input_id = true;
            device->bustype = bus;
            device->vendor = vendor;
            device->product = product;
            device->version = version;
            return true;
        }
    }
    return false;
}

bool read_joystick_evdev_axes(const char* sys_root, const char* dev_root, const char* js_name,
                              int* axes, int* hat_axes) {
    const std::string folder = std::string(sys_root) + "/class/input/" + js_name + "/device";
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir)
        return false;
    std::string event;
    while (const char* name = g_dir_read_name(dir))
        if (g_str_has_prefix(name, "event") && event.empty())
            event = name;
    g_dir_close(dir);
    if (event.empty())
        return false;
    // The event entry in sysfs gives only a name; the readable node of that name lies under
    // dev_root.
    const std::string node = std::string(dev_root) + "/input/" + event;
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char bits[ABS_CNT / 8 + 1] = {};
    // The kernel fills one bit per supported absolute axis. The array starts zeroed, so bytes the
    // kernel does not write count as no axes.
    const bool ok = ioctl(fd, EVIOCGBIT(EV_ABS, sizeof bits), bits) >= 0;
    close(fd);
    if (!ok)
        return false;
    *axes = count_bits(bits, 0, ABS_MAX);
    *hat_axes = count_bits(bits, ABS_HAT0X, ABS_HAT3Y);
    return true;
}

int open_joystick_node(const std::string& node, const char* sys_root, const char* dev_root,
                       JoystickDescription* device) {
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    unsigned char axes = 0, buttons = 0;
    // A node that does not answer both joystick queries is turned down here, before `device` has
    // been touched.
    if (ioctl(fd, JSIOCGAXES, &axes) < 0 || ioctl(fd, JSIOCGBUTTONS, &buttons) < 0) {
        close(fd);
        return -1;
    }
    char name[128] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends a name that
    // fills the rest.
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0)
        std::strcpy(name, "Unknown");
    *device = JoystickDescription{};
    device->node = node;
    device->name = name;
    device->axes = axes;
    device->buttons = buttons;
    g_autofree char* js_name = g_path_get_basename(node.c_str());
    int evdev_axes = 0, hat_axes = 0;
    // Without a readable evdev node the fields keep their defaults, so evdev_axes stays -1 and
    // remains distinct from a device with 0 axes.
    if (read_joystick_evdev_axes(sys_root, dev_root, js_name, &evdev_axes, &hat_axes)) {
        device->evdev_axes = evdev_axes;
        device->evdev_hat_axes = hat_axes;
    }
    // The result can be ignored because has_input_id records it.
    read_joystick_input_id(sys_root, js_name, device);
    return fd;
}

// Nodes that fail to open are skipped, so an index here need not match the number in the js name.
// The caller owns the descriptors and closes each with close_joystick_node.
std::vector<OpenedJoystick> open_system_joysticks() {
    std::vector<OpenedJoystick> opened;
    for (const std::string& node : joystick_nodes("/dev")) {
        OpenedJoystick joystick;
        joystick.fd = open_joystick_node(node, "/sys", "/dev", &joystick.device);
        if (joystick.fd >= 0)
            opened.push_back(joystick);
    }
    return opened;
}

void close_joystick_node(int fd) {
    if (fd >= 0)
        close(fd);
}

int read_joydev_event(int fd, JoydevEvent* event) {
    struct js_event record;
    const ssize_t n = read(fd, &record, sizeof record);
    if (n == static_cast<ssize_t>(sizeof record)) {
        // The type is passed on unmasked: the events joydev makes up to report the initial state
        // still carry JS_EVENT_INIT.
        event->type = record.type;
        event->number = record.number;
        event->value = record.value;
        return 1;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    return -1; // gone (ENODEV, end of file) or a broken record
}

bool wait_joydev_events(std::vector<int>* fds, int wake_fd) {
    std::vector<struct pollfd> polled;
    for (int fd : *fds)
        polled.push_back({fd, POLLIN, 0}); // poll skips negative descriptors
    // The wake descriptor goes last, so that index i means the same node in `polled` and in `fds`.
    polled.push_back({wake_fd, POLLIN, 0});
    int n;
    do {
        n = poll(polled.data(), polled.size(), -1);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return false;
    // A node that hung up but still has data is kept, so its remaining events can be read first;
    // it is dropped on a later call, once only the hang-up is left.
    for (size_t i = 0; i < fds->size(); i++)
        if ((polled[i].revents & (POLLERR | POLLNVAL)) ||
            ((polled[i].revents & POLLHUP) && !(polled[i].revents & POLLIN)))
            (*fds)[i] = -1;
    return true;
}

// Both ends must be non-blocking: drain_wake reads until the pipe is empty, and send_wake must not
// stall on a full one.
bool open_wake_pipe(int fds[2]) {
    return g_unix_open_pipe(fds, FD_CLOEXEC, nullptr) &&
           g_unix_set_fd_nonblocking(fds[0], TRUE, nullptr) &&
           g_unix_set_fd_nonblocking(fds[1], TRUE, nullptr);
}

void send_wake(int write_fd) {
    const char byte = 1;
    // Only an interrupted write is repeated. A full pipe ends the loop too, which loses nothing,
    // since the bytes already in it will wake the reader.
    while (write(write_fd, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Empties the pipe, so that several wakes sent before this call count as one and the next wait
// does not return at once for them.
void drain_wake(int read_fd) {
    char bytes[64];
    while (read(read_fd, bytes, sizeof bytes) > 0) {
    }
}
