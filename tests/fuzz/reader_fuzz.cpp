// The free-form reader on arbitrary bytes: the first bytes choose a list of reads and their
// items, the rest is the source text, read again and again until the source runs out.
//
// Input layout:
//   byte 0: low nibble = number of item bytes that follow; high nibble k = line limit of k * 32
//           bytes (0: no limit)
//   item bytes: kind = b % 5 (text, integer, float, run of integers, start a new read);
//           b / 5 chooses the text capacity or the run's length
//   the rest: the source text
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/free_form_reader.h"

namespace {

enum class Kind { Text, Integer, Float, Integers, NewRead };

struct ItemPlan {
  Kind kind = Kind::Text;
  std::size_t size = 0;  // capacity of a text, length of a run
};

// Around the one-character answer, the 80-character names and the text value limit.
constexpr std::array<std::size_t, 8> kTextCapacities = {1, 2, 5, 80, 2048, 2049, 2050, 3000};

constexpr char kTextSentinel = '\x7f';
constexpr std::int32_t kIntegerSentinel = 0x5a5a5a5a;
constexpr std::uint64_t kFloatSentinelBits = 0x7ff8'dead'beef'0001;  // a NaN no conversion makes

[[noreturn]] void Finding(const char* what, int detail) {
  std::fprintf(stderr, "reader_fuzz: %s (%d)\n", what, detail);
  std::abort();
}

bool IsKnownStatus(int status) {
  return status == 0 || status == 24 || status == 39 || status == 59 || status == 64 ||
         status == 98;
}

// The lines LineSource hands out for this text: a last line without LF counts too.
std::size_t LineCount(std::string_view text) {
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  return lines;
}

// The places one read fills, all set to sentinels first, so that an item left alone shows.
struct ItemStorage {
  std::vector<char> text;
  std::int32_t integer = kIntegerSentinel;
  double real = 0.0;
  std::vector<std::int32_t> integers;

  explicit ItemStorage(const ItemPlan& plan) {
    if (plan.kind == Kind::Text) text.assign(plan.size, kTextSentinel);
    if (plan.kind == Kind::Integers) integers.assign(plan.size, kIntegerSentinel);
    std::memcpy(&real, &kFloatSentinelBits, sizeof real);
  }

  // For a run at which the fault happened, only its elements from the failing one on are
  // left alone, and the last is always among them.
  bool Untouched(const ItemPlan& plan, bool faultHere) const {
    switch (plan.kind) {
      case Kind::Text:
        return std::all_of(text.begin(), text.end(), [](char c) { return c == kTextSentinel; });
      case Kind::Integer:
        return integer == kIntegerSentinel;
      case Kind::Float: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        return bits == kFloatSentinelBits;
      }
      case Kind::Integers:
        if (faultHere) return integers.empty() || integers.back() == kIntegerSentinel;
        return std::all_of(integers.begin(), integers.end(),
                           [](std::int32_t v) { return v == kIntegerSentinel; });
      default:
        return true;
    }
  }
};

int Supply(FreeFormRead& read, const ItemPlan& plan, ItemStorage& storage) {
  switch (plan.kind) {
    case Kind::Text:
      return read.Text(storage.text);
    case Kind::Integer:
      return read.Integer(storage.integer);
    case Kind::Float:
      return read.Float(storage.real);
    case Kind::Integers:
      return read.Integers(storage.integers);
    default:
      return read.Status();
  }
}

// Everything the reads gave: each read's status and the bytes of each of its items.
using Transcript = std::vector<char>;

void Record(Transcript& transcript, const void* bytes, std::size_t size) {
  const char* first = static_cast<const char*>(bytes);
  transcript.insert(transcript.end(), first, first + size);
}

void Record(Transcript& transcript, const ItemStorage& storage) {
  Record(transcript, storage.text.data(), storage.text.size());
  Record(transcript, &storage.integer, sizeof storage.integer);
  Record(transcript, &storage.real, sizeof storage.real);
  Record(transcript, storage.integers.data(), storage.integers.size() * sizeof(std::int32_t));
}

// One read with the given items; returns its status after checking how a fault leaves them.
int ReadOnce(LineSource& source, const std::vector<ItemPlan>& items, Transcript& transcript) {
  FreeFormRead read(source);
  const int opened = read.Status();
  if (!IsKnownStatus(opened)) Finding("unknown status at the opening", opened);

  std::vector<ItemStorage> storage;
  storage.reserve(items.size());
  for (const ItemPlan& plan : items)
    storage.emplace_back(plan);

  int status = opened;
  std::size_t failedAt = items.size();
  for (std::size_t k = 0; k < items.size(); ++k) {
    const int returned = Supply(read, items[k], storage[k]);
    if (returned != read.Status()) Finding("returned status differs from Status()", returned);
    if (!IsKnownStatus(returned)) Finding("unknown status", returned);
    if (status != 0 && returned != status) Finding("a fault did not stay", returned);
    if (status == 0 && returned != 0) failedAt = k;
    status = returned;
  }
  // The item at which the fault happened and every item after it keep what they held.
  if (status != 0) {
    for (std::size_t k = opened != 0 ? 0 : failedAt; k < items.size(); ++k) {
      if (!storage[k].Untouched(items[k], k == failedAt)) {
        Finding("an item changed after a fault", status);
      }
    }
  }
  Record(transcript, &status, sizeof status);
  for (const ItemStorage& item : storage)
    Record(transcript, item);
  return status;
}

// The text with CR LF for every line end that is a LF alone: the same lines.
std::string WithCrLf(std::string_view text) {
  std::string converted;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) converted += '\r';
    converted += text[k];
  }
  return converted;
}

// Makes the reads in turn, again and again, until the source runs out or fails.
Transcript ReadAll(std::string_view text, std::size_t lineLimit,
                   const std::vector<std::vector<ItemPlan>>& reads) {
  LineSource source = LineSource::FromText(text, lineLimit);
  const std::size_t lines = LineCount(text);
  Transcript transcript;
  // Every read takes at least one line, so the source runs out after at most `lines` reads;
  // once it has run out, or failed, it stays so.
  std::size_t readsMade = 0;
  for (;;) {
    for (const std::vector<ItemPlan>& items : reads) {
      const int status = ReadOnce(source, items, transcript);
      ++readsMade;
      if (readsMade > lines + 1) Finding("more reads than lines", static_cast<int>(readsMade));
      if (status == 24 || status == 98) {
        const int after = ReadOnce(source, {}, transcript);
        if (after != status) Finding("a source that ran out or failed came back", after);
        return transcript;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t itemBytes = data[0] & 0x0f;
  const std::size_t lineLimitChoice = data[0] >> 4;
  if (size < 1 + itemBytes) return 0;

  // The reads to make, in order; an empty list still makes one read with no items.
  std::vector<std::vector<ItemPlan>> reads(1);
  for (std::size_t k = 0; k < itemBytes; ++k) {
    const std::uint8_t b = data[1 + k];
    const auto kind = static_cast<Kind>(b % 5);
    const std::size_t choice = b / 5;
    switch (kind) {
      case Kind::NewRead:
        reads.emplace_back();
        break;
      case Kind::Text:
        reads.back().push_back({kind, kTextCapacities[choice % kTextCapacities.size()]});
        break;
      default:
        reads.back().push_back({kind, choice});
        break;
    }
  }

  const std::string_view text(reinterpret_cast<const char*>(data + 1 + itemBytes),
                              size - 1 - itemBytes);
  const std::size_t lineLimit =
      lineLimitChoice == 0 ? LineSource::kNoLineLimit : lineLimitChoice * 32;
  const Transcript transcript = ReadAll(text, lineLimit, reads);
  // A CR before each LF changes no line, so nothing read may change; a line limit counts the
  // CR, so the comparison holds only without one.
  if (lineLimit == LineSource::kNoLineLimit &&
      ReadAll(WithCrLf(text), lineLimit, reads) != transcript) {
    Finding("CR LF line ends read differently from LF", 0);
  }
  return 0;
}
