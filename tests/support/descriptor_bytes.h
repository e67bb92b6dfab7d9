// What a descriptor's file holds, read from its start without moving its position.
#pragma once

#include <unistd.h>

#include <string>

inline std::string DescriptorBytes(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  ssize_t n;
  off_t at = 0;
  while ((n = ::pread(fd, buffer, sizeof buffer, at)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return bytes;
}
