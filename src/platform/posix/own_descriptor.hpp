// own_descriptor: whether an output's name leads to one of the process's own open descriptors,
// decided by what the system resolves the name to, not by how it is spelt.
#pragma once

#include <string>

namespace luvic {

// The descriptor of the process's own that `path` leads to, or -1: the name's last step, through
// any links in it, is an entry of one of the process's own descriptor directories
// (/proc/self/fd, /proc/thread-self/fd, /dev/fd, known by their identity however they are
// reached), and that descriptor is open. "/dev/fd/./1", "//proc/self/fd/1" and a link to
// "/proc/PID/task/TID/fd/1" all lead to 1. Links are only read, to know the name for what it is;
// nothing is opened through them but directories.
int own_descriptor(const std::string& path);

}  // namespace luvic
