#include "text/free_form_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "fault.h"
#include "text/fixed_text.h"

namespace {

// Each refill reads at least this much, so a long line costs few reads.
constexpr std::size_t kReadChunk = 64 * 1024;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSign(char c) {
  return c == '+' || c == '-';
}
bool IsExponentLetter(char c) {
  return c == 'D' || c == 'd' || c == 'E' || c == 'e' || c == 'Q' || c == 'q';
}
bool IsQuote(char c) {
  return c == '\'' || c == '"';
}
// What lies between values and is passed over while one is sought.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool EndsText(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\0';
}
bool EndsWord(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')';
}
bool EndsNumber(char c) {
  return EndsWord(c) || c == '*';
}
bool IsTruthLetter(char c) {
  return c == 'T' || c == 't' || c == 'F' || c == 'f';
}
bool IsWordLetter(char c) {
  return c == 'I' || c == 'i' || c == 'N' || c == 'n';
}

// The first position from pos on that is not a blank; a long run of blanks goes by a block
// at a time.
std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  constexpr std::size_t kBlock = 16;
  static constexpr char kBlanks[kBlock] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (pos < line.size() && IsBlank(line[pos])) {
    ++pos;
    while (line.size() - pos >= kBlock && std::memcmp(line.data() + pos, kBlanks, kBlock) == 0) {
      pos += kBlock;
    }
  }
  return pos;
}

bool IsTruthWord(std::string_view t) {
  return !t.empty() &&
         (IsTruthLetter(t[0]) || (t[0] == '.' && t.size() > 1 && IsTruthLetter(t[1])));
}

bool IsWord(std::string_view t) {
  return !t.empty() && (IsWordLetter(t[0]) || (IsSign(t[0]) && t.size() > 1 && IsWordLetter(t[1])));
}

bool EqualsIgnoringCase(std::string_view t, std::string_view lowerWord) {
  return t.size() == lowerWord.size() &&
         std::equal(t.begin(), t.end(), lowerWord.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

enum class NumberForm {
  Invalid,     // characters that no number is made of: a syntax error
  Whole,       // digits with at most a leading sign
  Decimal,     // with a "." or an exponent letter
  SignInside,  // a sign after the first character, but no "." or exponent letter
};

NumberForm ClassifyNumberText(std::string_view t) {
  bool dot = false;
  bool exponent = false;
  bool anyDigit = false;
  bool digitSinceSign = true;   // since the last sign; true while there is none
  bool digitSinceMark = false;  // since the start or the last sign
  bool signInside = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (IsDigit(c)) {
      anyDigit = digitSinceSign = digitSinceMark = true;
    } else if (c == '.') {
      if (dot) return NumberForm::Invalid;
      dot = true;
    } else if (IsSign(c)) {
      if (!digitSinceSign) return NumberForm::Invalid;
      signInside = signInside || i > 0;
      digitSinceSign = digitSinceMark = false;
    } else if (IsExponentLetter(c)) {
      if (exponent || !digitSinceMark) return NumberForm::Invalid;
      exponent = true;
    } else {
      return NumberForm::Invalid;
    }
  }
  if (!anyDigit || !digitSinceSign) return NumberForm::Invalid;
  if (dot || exponent) return NumberForm::Decimal;
  return signInside ? NumberForm::SignInside : NumberForm::Whole;
}

enum class DecimalResult { Ok, NotDecimal, TooLarge };

// Enough significant digits to place a decimal value between any two neighbouring doubles
// and their midpoint; the digits beyond only tell whether anything nonzero follows.
constexpr std::size_t kSignificantDigits = 800;
// Beyond 10^400 every value overflows a double and below 10^-400 every value rounds to zero.
constexpr std::int64_t kScaleLimit = 400;
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

// A decimal number in any of the accepted spellings, rounded to the nearest double. The digits
// are brought into the one form from_chars takes, 0.ddd...e±n, in a buffer of fixed size.
DecimalResult ParseDecimal(std::string_view t, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && IsSign(t[i])) negative = t[i++] == '-';
  std::size_t intStart = i;
  while (i < t.size() && IsDigit(t[i]))
    ++i;
  std::string_view intDigits = t.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < t.size() && t[i] == '.') {
    std::size_t fracStart = ++i;
    while (i < t.size() && IsDigit(t[i]))
      ++i;
    fracDigits = t.substr(fracStart, i - fracStart);
  }
  if (intDigits.empty() && fracDigits.empty()) return DecimalResult::NotDecimal;

  std::int64_t exponent = 0;
  if (i < t.size()) {
    if (IsExponentLetter(t[i])) {
      ++i;
    } else if (!IsSign(t[i])) {
      return DecimalResult::NotDecimal;
    }
    bool exponentNegative = false;
    if (i < t.size() && IsSign(t[i])) exponentNegative = t[i++] == '-';
    std::size_t exponentStart = i;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (t[i] - '0');
    }
    if (i == exponentStart || i != t.size()) return DecimalResult::NotDecimal;
    if (exponentNegative) exponent = -exponent;
  }

  // The value is 0.<head><tail> times 10^scale, head starting with a nonzero digit.
  std::string_view head;
  std::string_view tail;
  std::int64_t scale = 0;
  std::size_t intLead = intDigits.find_first_not_of('0');
  if (intLead != std::string_view::npos) {
    head = intDigits.substr(intLead);
    tail = fracDigits;
    scale = static_cast<std::int64_t>(head.size());
  } else {
    std::size_t fracLead = fracDigits.find_first_not_of('0');
    if (fracLead != std::string_view::npos) {
      head = fracDigits.substr(fracLead);
      scale = -static_cast<std::int64_t>(fracLead);
    }
  }
  scale += exponent;
  if (head.empty() || scale < -kScaleLimit) {
    value = negative ? -0.0 : 0.0;
    return DecimalResult::Ok;
  }
  if (scale > kScaleLimit) return DecimalResult::TooLarge;

  std::array<char, kSignificantDigits + 32> buffer;  // written before it is read
  char* out = buffer.data();
  *out++ = '0';
  *out++ = '.';
  std::size_t fromHead = std::min(head.size(), kSignificantDigits);
  std::size_t fromTail = std::min(tail.size(), kSignificantDigits - fromHead);
  out = std::copy_n(head.data(), fromHead, out);
  out = std::copy_n(tail.data(), fromTail, out);
  bool nonzeroBeyond = head.substr(fromHead).find_first_not_of('0') != std::string_view::npos ||
                       tail.substr(fromTail).find_first_not_of('0') != std::string_view::npos;
  if (nonzeroBeyond) *out++ = '1';
  *out++ = 'e';
  char* end = buffer.data() + buffer.size();
  out = std::to_chars(out, end, scale).ptr;

  double magnitude = 0.0;
  std::from_chars_result parsed =
      std::from_chars(buffer.data(), out, magnitude, std::chars_format::general);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Out of range either way; from_chars leaves the value alone, so tell which.
    if (scale > 0) return DecimalResult::TooLarge;
    magnitude = 0.0;
  }
  value = negative ? -magnitude : magnitude;
  return DecimalResult::Ok;
}

// The value of the commonest number text, a few digits with at most a leading sign; nothing
// for any other text.
std::optional<std::int32_t> ShortWholeNumber(std::string_view t) {
  // Nine digits cannot overflow 32 bits.
  constexpr std::size_t kSafeDigits = 9;
  const std::size_t first = !t.empty() && IsSign(t[0]) ? 1 : 0;
  if (first == t.size() || t.size() - first > kSafeDigits) return std::nullopt;
  std::int32_t magnitude = 0;
  for (std::size_t i = first; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return std::nullopt;
    magnitude = magnitude * 10 + (t[i] - '0');
  }
  return t[0] == '-' ? -magnitude : magnitude;
}

int ConvertInteger(std::string_view t, bool quoted, std::int32_t& value) {
  if (!quoted) {
    if (std::optional<std::int32_t> whole = ShortWholeNumber(t)) {
      value = *whole;
      return 0;
    }
  }
  if (quoted || IsTruthWord(t) || IsWord(t)) return fault::kConversionError;
  if (!t.empty() && t[0] == '(') return fault::kSyntaxError;
  switch (ClassifyNumberText(t)) {
    case NumberForm::Invalid:
      return fault::kSyntaxError;
    case NumberForm::SignInside:
      return fault::kConversionError;
    case NumberForm::Whole: {
      std::string_view digits = t[0] == '+' ? t.substr(1) : t;
      std::int32_t whole = 0;
      std::from_chars_result parsed =
          std::from_chars(digits.data(), digits.data() + digits.size(), whole);
      if (parsed.ec != std::errc{}) return fault::kConversionError;
      value = whole;
      return 0;
    }
    case NumberForm::Decimal: {
      // Read as a float first, so a value too large for a double fails as it would there.
      double real = 0.0;
      if (ParseDecimal(t, real) != DecimalResult::Ok) return fault::kConversionError;
      // The integer part, when it fits; the most negative integer stands for any other.
      bool fits = real > -2147483649.0 && real < 2147483648.0;
      value = fits ? static_cast<std::int32_t>(real) : std::numeric_limits<std::int32_t>::min();
      return 0;
    }
  }
  return fault::kSyntaxError;
}

int ConvertFloat(std::string_view t, bool quoted, double& value) {
  if (quoted || IsTruthWord(t)) return fault::kConversionError;
  if (!t.empty() && t[0] == '(') return fault::kSyntaxError;
  if (IsWord(t)) {
    bool negative = t[0] == '-';
    std::string_view word = IsSign(t[0]) ? t.substr(1) : t;
    if (EqualsIgnoringCase(word, "inf") || EqualsIgnoringCase(word, "infinity")) {
      value = negative ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
      return 0;
    }
    if (EqualsIgnoringCase(word, "nan")) {
      value = std::numeric_limits<double>::quiet_NaN();
      return 0;
    }
    return fault::kConversionError;
  }
  if (ClassifyNumberText(t) == NumberForm::Invalid) return fault::kSyntaxError;
  double real = 0.0;
  if (ParseDecimal(t, real) != DecimalResult::Ok) return fault::kConversionError;
  value = real;
  return 0;
}

// A repeat count before a "*": a whole number from 1 up.
int ConvertRepeatCount(std::string_view count, std::int32_t& value) {
  NumberForm form = ClassifyNumberText(count);
  if (form == NumberForm::Invalid || count.find_first_of("+-") != std::string_view::npos) {
    return fault::kSyntaxError;
  }
  if (form != NumberForm::Whole) return fault::kConversionError;
  std::from_chars_result parsed = std::from_chars(count.data(), count.data() + count.size(), value);
  if (parsed.ec != std::errc{}) return fault::kConversionError;
  return value == 0 ? fault::kSyntaxError : 0;
}

}  // namespace

LineSource::LineSource(int fd, std::size_t maxLineBytes) : fd_(fd), maxLineBytes_(maxLineBytes) {}

LineSource LineSource::FromText(std::string_view text, std::size_t maxLineBytes) {
  LineSource source(-1, maxLineBytes);
  source.atEnd_ = true;
  if (!source.Reserve(text.size())) {
    source.Fail(fault::kOutOfMemory);
    return source;
  }
  std::copy(text.begin(), text.end(), source.buffer_.get());
  source.filled_ = text.size();
  return source;
}

int LineSource::Fail(int fault) {
  fault_ = fault;
  return fault;
}

int LineSource::NextLine(std::string_view& line) {
  if (fault_ != 0) return fault_;
  for (;;) {
    const char* data = buffer_.get();
    const void* lf =
        filled_ > scanned_ ? std::memchr(data + scanned_, '\n', filled_ - scanned_) : nullptr;
    std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) : filled_;
    if (end - lineStart_ > maxLineBytes_) return Fail(fault::kOutOfMemory);
    if (lf != nullptr || atEnd_) {
      if (lineStart_ == filled_) return fault::kEndOfInput;
      std::size_t length = end - lineStart_;
      if (lf != nullptr && length > 0 && data[end - 1] == '\r') --length;
      line = std::string_view(data + lineStart_, length);
      lineStart_ = scanned_ = lf != nullptr ? end + 1 : end;
      return 0;
    }
    scanned_ = filled_;
    if (int fault = Fill(); fault != 0) return fault;
  }
}

bool LineSource::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = std::realloc(buffer_.get(), capacity);
  if (grown == nullptr) return false;
  static_cast<void>(buffer_.release());
  buffer_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
  return true;
}

int LineSource::Fill() {
  // Only the unfinished line is kept; it moves to the front, and no byte moves twice, since
  // the next move comes only after that line has been handed out.
  if (lineStart_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + lineStart_, filled_ - lineStart_);
    filled_ -= lineStart_;
    scanned_ -= lineStart_;
    lineStart_ = 0;
  }
  if (capacity_ - filled_ < kReadChunk) {
    bool canDouble = capacity_ <= std::numeric_limits<std::size_t>::max() / 2;
    if (!canDouble || !Reserve(std::max(kReadChunk, capacity_ * 2))) {
      return Fail(fault::kOutOfMemory);
    }
  }
  for (;;) {
    ssize_t got = read(fd_, buffer_.get() + filled_, capacity_ - filled_);
    if (got > 0) {
      filled_ += static_cast<std::size_t>(got);
      return 0;
    }
    if (got == 0) {
      atEnd_ = true;
      return 0;
    }
    if (errno != EINTR) {
      platformError_ = errno;
      return Fail(fault::kReadError);
    }
  }
}

FreeFormRead::FreeFormRead(LineSource& source) : source_(source) {
  status_ = source_.NextLine(line_);
}

bool FreeFormRead::Fail(int fault) {
  status_ = fault;
  return false;
}

int FreeFormRead::Text(std::span<char> item) {
  Value* value = NextValue(ItemKind::Text);
  if (value == nullptr) return status_;
  // A repeated number text taken by a text item is held to the same limit.
  if (value->chars.size() > kTextLimit) return status_ = fault::kSyntaxError;
  Assign(item, value->chars);
  return status_;
}

int FreeFormRead::Integer(std::int32_t& item) {
  Value* value = NextValue(ItemKind::Number);
  if (value == nullptr) return status_;
  if (!value->asInteger) {
    std::int32_t converted = 0;
    if (int fault = ConvertInteger(value->chars, value->quoted, converted); fault != 0) {
      return status_ = fault;
    }
    value->asInteger = converted;
  }
  item = *value->asInteger;
  return status_;
}

int FreeFormRead::Float(double& item) {
  Value* value = NextValue(ItemKind::Number);
  if (value == nullptr) return status_;
  if (!value->asFloat) {
    double converted = 0.0;
    if (int fault = ConvertFloat(value->chars, value->quoted, converted); fault != 0) {
      return status_ = fault;
    }
    value->asFloat = converted;
  }
  item = *value->asFloat;
  return status_;
}

int FreeFormRead::Integers(std::span<std::int32_t> items) {
  for (std::int32_t& item : items) {
    if (Integer(item) != 0) break;
  }
  return status_;
}

FreeFormRead::Value* FreeFormRead::NextValue(ItemKind kind) {
  if (status_ != 0 || slashSeen_) return nullptr;
  if (repeatsLeft_ == 0 && !(SeekValue() && ScanValue(kind))) return nullptr;
  --repeatsLeft_;
  return repeatIsNull_ ? nullptr : &repeated_;
}

bool FreeFormRead::SeekValue() {
  for (;;) {
    pos_ = SkipBlanks(line_, pos_);
    if (pos_ == line_.size()) {
      if (int fault = source_.NextLine(line_); fault != 0) return Fail(fault);
      pos_ = 0;
      continue;
    }
    char c = line_[pos_];
    if (c == '/') {
      slashSeen_ = true;
      return false;
    }
    if (c != ',') return true;
    ++pos_;
    if (commaBefore_) return false;  // a null value
    commaBefore_ = true;
  }
}

bool FreeFormRead::ScanValue(ItemKind kind) {
  repeated_ = Value{};
  repeatIsNull_ = false;
  repeatsLeft_ = 1;
  if (kind == ItemKind::Number) return ScanNumber(true);
  std::size_t digitsEnd = pos_;
  while (digitsEnd < line_.size() && IsDigit(line_[digitsEnd]))
    ++digitsEnd;
  if (digitsEnd > pos_ && digitsEnd < line_.size() && line_[digitsEnd] == '*') {
    std::string_view count = line_.substr(pos_, digitsEnd - pos_);
    pos_ = digitsEnd + 1;
    return ScanAfterRepeatCount(kind, count);
  }
  return ScanText();
}

bool FreeFormRead::ScanAfterRepeatCount(ItemKind kind, std::string_view count) {
  if (int fault = ConvertRepeatCount(count, repeatsLeft_); fault != 0) return Fail(fault);
  if (pos_ == line_.size() || line_[pos_] == '/' || line_[pos_] == ' ' || line_[pos_] == '\t' ||
      line_[pos_] == ',') {
    repeatIsNull_ = true;
    // The blank, tab or comma after the "*" is its separator; a "/" is left to end the values.
    commaBefore_ = pos_ < line_.size() && line_[pos_] == ',';
    if (pos_ < line_.size() && line_[pos_] != '/') ++pos_;
    return true;
  }
  return kind == ItemKind::Text ? ScanText() : ScanNumber(false);
}

bool FreeFormRead::ScanText() {
  return IsQuote(line_[pos_]) ? ScanQuoted() : ScanUnquotedText();
}

bool FreeFormRead::ScanQuoted() {
  const char quote = line_[pos_++];
  textLength_ = 0;
  auto append = [this](std::string_view part) {
    if (part.size() > kTextLimit - textLength_) return Fail(fault::kSyntaxError);
    std::copy(part.begin(), part.end(), text_.begin() + static_cast<std::ptrdiff_t>(textLength_));
    textLength_ += part.size();
    return true;
  };
  for (;;) {
    if (pos_ == line_.size()) {
      int fault = source_.NextLine(line_);
      if (fault != 0) return Fail(fault == fault::kEndOfInput ? fault::kSyntaxError : fault);
      pos_ = 0;
      continue;
    }
    std::size_t close = line_.find(quote, pos_);
    std::size_t partEnd = close == std::string_view::npos ? line_.size() : close;
    if (!append(line_.substr(pos_, partEnd - pos_))) return false;
    pos_ = partEnd;
    if (close == std::string_view::npos) continue;
    bool doubled = close + 1 < line_.size() && line_[close + 1] == quote;
    if (doubled && !append(line_.substr(close, 1))) return false;
    pos_ = close + (doubled ? 2 : 1);
    if (!doubled) break;
  }
  repeated_.chars = std::string_view(text_.data(), textLength_);
  repeated_.quoted = true;
  commaBefore_ = false;
  return true;
}

bool FreeFormRead::ScanUnquotedText() {
  std::size_t start = pos_;
  // One character past the limit is enough to know the value is too long.
  std::size_t scanEnd = std::min(line_.size(), start + kTextLimit + 1);
  while (pos_ < scanEnd && !EndsText(line_[pos_]))
    ++pos_;
  if (pos_ - start > kTextLimit) return Fail(fault::kSyntaxError);
  repeated_.chars = line_.substr(start, pos_ - start);
  commaBefore_ = false;
  return true;
}

bool FreeFormRead::ScanNumber(bool countAllowed) {
  if (IsQuote(line_[pos_])) return ScanQuoted();  // a conversion error once an item takes it
  std::size_t start = pos_;
  std::string_view rest = line_.substr(start);
  // Words run on over a "*": only digits can make a repeat count.
  bool word = !IsDigit(rest[0]) && (IsWord(rest) || IsTruthWord(rest));
  while (pos_ < line_.size() && !(word ? EndsWord(line_[pos_]) : EndsNumber(line_[pos_])))
    ++pos_;
  std::string_view chars = line_.substr(start, pos_ - start);
  if (pos_ < line_.size() && line_[pos_] == '*') {
    if (!countAllowed) return Fail(fault::kSyntaxError);
    ++pos_;
    return ScanAfterRepeatCount(ItemKind::Number, chars);
  }
  repeated_.chars = chars;
  commaBefore_ = false;
  return true;
}
