// A window manager's one duty that the launch tests need under a bare X server: iconifying a
// window when its client asks (ICCCM WM_CHANGE_STATE to IconicState), by unmapping it. GDK
// then reports the window as iconified, and mapping it again de-iconifies it, as with a real
// window manager.
#pragma once

class TestWindowManager {
  public:
    TestWindowManager();
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    bool ready() const { return unmap_ != nullptr; }
    int iconify_requests() const { return requests_; }

    // Called for each request seen on the root window.
    void iconify(unsigned long xwindow);

  private:
    void* unmap_ = nullptr; // XUnmapWindow of the X library GDK has loaded
    int requests_ = 0;
    int old_events_ = 0;
};
