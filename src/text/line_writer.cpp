#include "text/line_writer.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace {

constexpr std::size_t kPieceLength = kFreeLineWidth - 1;
constexpr std::size_t kNumberField = 12;

// A closed pipe must come back as a failed write, not as a signal that kills the process.
void IgnoreBrokenPipes() {
  static const bool ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// Ends the laid-out line with CR LF and hands it to the channel in one write.
void Deliver(LineChannel& channel) {
  if (channel.readOnly) {
    channel.line.clear();
    throw Fault{fault::kReadOnlyFile, channel.kind, channel.fileName, 0};
  }
  channel.line += "\r\n";
  const char* data = channel.line.data();
  std::size_t left = channel.line.size();
  while (left > 0) {
    ssize_t written = ::write(channel.fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      int reason = errno;
      channel.line.clear();
      throw Fault{fault::kWriteError, channel.kind, channel.fileName, reason};
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  channel.line.clear();
}

// Places a text on an empty line: pieces of kPieceLength on lines of their own, the last
// piece left on the line for what follows.
void PlaceOnEmptyLine(LineChannel& channel, std::string_view text) {
  while (text.size() > kPieceLength) {
    channel.line += ' ';
    channel.line += text.substr(0, kPieceLength);
    Deliver(channel);
    text.remove_prefix(kPieceLength);
  }
  channel.line += ' ';
  channel.line += text;
}

void AppendNumberField(std::string& line, std::int32_t value) {
  // Widened first, so that the most negative value has a magnitude.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  char digits[kNumberField];
  std::size_t at = kNumberField;
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) digits[--at] = '-';
  line.append(at, ' ');
  line.append(digits + at, kNumberField - at);
}

}  // namespace

LineChannel MakeLineChannel(int fd, FaultChannel kind, std::string fileName, bool readOnly) {
  IgnoreBrokenPipes();
  LineChannel channel;
  channel.fd = fd;
  channel.kind = kind;
  channel.fileName = std::move(fileName);
  channel.readOnly = readOnly;
  channel.line.reserve(kFreeLineWidth + 2);
  return channel;
}

void WriteFreeLine(LineChannel& channel, std::initializer_list<FreeItem> items) {
  channel.line.clear();
  for (const FreeItem& item : items) {
    if (item.isNumber) {
      if (kFreeLineWidth - channel.line.size() < kNumberField) Deliver(channel);
      AppendNumberField(channel.line, item.number);
    } else if (channel.line.empty()) {
      PlaceOnEmptyLine(channel, item.text);
    } else if (item.text.size() <= kFreeLineWidth - channel.line.size()) {
      channel.line += item.text;
    } else {
      Deliver(channel);
      PlaceOnEmptyLine(channel, item.text);
    }
  }
  if (channel.line.empty()) channel.line.push_back(' ');
  Deliver(channel);
}

void WritePlainLine(LineChannel& channel, std::string_view text) {
  channel.line.clear();
  channel.line += ' ';
  channel.line += text;
  Deliver(channel);
}

void WriteBareLine(LineChannel& channel, std::string_view text) {
  channel.line.assign(text);
  Deliver(channel);
}
