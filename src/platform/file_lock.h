// An advisory lock that several running front-ends take before they read, change and replace a
// file they share.
#pragma once

// Holds an exclusive lock on the file `path` (created with mode 0600 when missing; its folder
// too, mode 0700) from construction to destruction. It waits for another holder at most
// `timeout_ms`; held() tells whether it got the lock.
class FileLock {
  public:
    FileLock(const char* path, int timeout_ms);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};
