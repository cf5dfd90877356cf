// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_FILE_DESCRIPTOR_H
#define JETTER_HOSTCORE_LINKS_FILE_DESCRIPTOR_H

// An open file descriptor that a link owns: closed when it is replaced, closed or destroyed.

class FileDescriptor {
public:
    FileDescriptor() = default;
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    // Takes over `fd`, closing the one held before.
    void reset(int fd);
    void close();

    int get() const { return fd_; } // -1 when closed
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

#endif
