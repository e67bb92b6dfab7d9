// Values in free form from the console or the input file: blanks or commas between values,
// quoted or bare text, null values, "/", repeat counts, a record spread over lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

// The lines of one source, taken forward only. It does not own the descriptor.
class LineSource {
 public:
  // Reads the lines from a descriptor.
  explicit LineSource(int fd, std::size_t maxLineBytes = kNoLineLimit);
  // Reads the lines of a text held in memory (the text is copied).
  static LineSource FromText(std::string_view text, std::size_t maxLineBytes = kNoLineLimit);

  // The next line, without its LF and one CR before it; a last line without LF counts too.
  // Returns 0, or the fault: 24 when no line is left, 39 when reading fails, 98 when the line
  // does not fit in memory (or holds more than maxLineBytes bytes before its LF). After 39 or
  // 98 every later call returns the same fault. The view stays valid until the next call.
  int NextLine(std::string_view& line);

  // errno of the last read failure (fault 39), 0 when there was none.
  int PlatformError() const { return platformError_; }

  static constexpr std::size_t kNoLineLimit = static_cast<std::size_t>(-1);

 private:
  // Reads more of the descriptor behind the unfinished line: 0, 39 or 98.
  int Fill();
  // Room for this many bytes in all; false when memory runs out.
  bool Reserve(std::size_t capacity);
  int Fail(int fault);

  int fd_ = -1;
  std::size_t maxLineBytes_ = kNoLineLimit;
  int platformError_ = 0;
  int fault_ = 0;  // a read failure or a line too long: the source is done for
  // Grown with realloc, which moves a large block by remapping its pages: a long line is
  // neither copied nor faulted in again at each growth.
  struct FreeBytes {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  // The bytes not yet handed out are [lineStart_, filled_) of buffer_; none of
  // [lineStart_, scanned_) is a LF, so no byte is searched twice.
  std::unique_ptr<char, FreeBytes> buffer_;
  std::size_t capacity_ = 0;
  std::size_t lineStart_ = 0;
  std::size_t scanned_ = 0;
  std::size_t filled_ = 0;
  bool atEnd_ = false;
};

// One free-form read. Opening it takes the source's next line; the items are then supplied
// one call at a time, so an item may depend on a value this read has just read. Each call
// returns the status so far: 0, or the fault that ended the read (24, 39, 59, 64, 98); after
// a fault the calls change nothing. An item that gets no value keeps what it held, and so
// does the item at which a fault happened.
class FreeFormRead {
 public:
  explicit FreeFormRead(LineSource& source);

  int Text(std::span<char> item);               // a text of capacity item.size()
  int Integer(std::int32_t& item);              // a 32-bit whole number
  int Float(double& item);                      // a 64-bit float
  int Integers(std::span<std::int32_t> items);  // a run of whole numbers, each its own item

  int Status() const { return status_; }

  // The longest text value; one character more is a syntax error.
  static constexpr std::size_t kTextLimit = 2049;

 private:
  enum class ItemKind { Text, Number };

  // A value as found, with its conversions once made, so that a repeated value is converted
  // once however many items take it.
  struct Value {
    std::string_view chars;  // in the current line, or in text_ when quoted
    bool quoted = false;
    std::optional<std::int32_t> asInteger;
    std::optional<double> asFloat;
  };

  // The value the item takes, or nullptr when it keeps what it held: a null, a "/", or a
  // fault (then in status_).
  Value* NextValue(ItemKind kind);
  // Moves to the start of the next value; false at a null, a "/" or a fault.
  bool SeekValue();
  // Reads the value that starts here, or a repeat count and what follows it.
  bool ScanValue(ItemKind kind);
  bool ScanAfterRepeatCount(ItemKind kind, std::string_view count);
  bool ScanText();
  bool ScanQuoted();
  bool ScanUnquotedText();
  // A number value; a "*" after its characters makes them a repeat count, where one may stand.
  bool ScanNumber(bool countAllowed);
  bool Fail(int fault);

  LineSource& source_;
  int status_ = 0;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool commaBefore_ = true;  // a comma, or the start of the read, before the value sought
  bool slashSeen_ = false;
  // Every value found is a repeat, most often of one item.
  std::int32_t repeatsLeft_ = 0;
  bool repeatIsNull_ = false;
  Value repeated_;
  std::size_t textLength_ = 0;
  std::array<char, kTextLimit> text_;  // only its first textLength_ characters are read
};
