// SPDX-License-Identifier: MIT
#include "hostcore/links/file_descriptor.h"

#include <unistd.h>

// Closes the old descriptor before holding the new one.
void FileDescriptor::reset(int fd)
{
    close();
    fd_ = fd;
}

void FileDescriptor::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a repeated close do nothing.
    fd_ = -1;
}
