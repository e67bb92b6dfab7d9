// Values in free form from the console or the input file: blanks or commas between values,
// quoted or bare text, null values, "/", repeat counts, a record spread over lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The lines of one source, taken forward only. It does not own the descriptor.
class LineSource {
 public:
  // Reads the lines from a descriptor.
  explicit LineSource(int fd, std::size_t maxLineBytes = kNoLineLimit);
  // Reads the lines of a text held in memory (the text is copied).
  static LineSource FromText(std::string_view text, std::size_t maxLineBytes = kNoLineLimit);

  // The next line, without its LF and one CR before it. Returns 0, or the fault:
  // 24 when no line is left, 39 when reading fails, 98 when the line does not fit in memory.
  // The view stays valid until the next call.
  int NextLine(std::string_view& line);

  // errno of the last read failure (fault 39), 0 when there was none.
  int PlatformError() const { return platformError_; }

  static constexpr std::size_t kNoLineLimit = static_cast<std::size_t>(-1);

 private:
  // Helper-defined state: descriptor or memory text, the growing buffer, the read position.
  int fd_ = -1;
  std::size_t maxLineBytes_ = kNoLineLimit;
  int platformError_ = 0;
  std::string buffer_;
  std::size_t lineStart_ = 0;
  std::size_t scanned_ = 0;
  bool atEnd_ = false;
};

// One free-form read. Opening it takes the source's next line; the items are then supplied
// one call at a time, so an item may depend on a value this read has just read. Each call
// returns the status so far: 0, or the fault that ended the read (24, 39, 59, 64, 98); after
// a fault the calls change nothing. An item that gets no value keeps what it held.
class FreeFormRead {
 public:
  explicit FreeFormRead(LineSource& source);

  int Text(std::span<char> item);                // a text of capacity item.size()
  int Integer(std::int32_t& item);               // a 32-bit whole number
  int Float(double& item);                       // a 64-bit float
  int Integers(std::span<std::int32_t> items);   // a run of whole numbers, each its own item

  int Status() const { return status_; }

 private:
  LineSource& source_;
  int status_ = 0;
};
