/*
 * Writes into fixed-capacity spans and trims blank-padded text. Assign and Joined cut what does
 * not fit and blank-fill the rest. Joined checks first whether any operand lies inside the
 * destination; if one would be overwritten before it is read, it builds the whole result with
 * JoinedWhole and then assigns it.
 */
#include "text/fixed_text.h"

#include <algorithm>
#include <cstring>
#include <functional>

void Assign(std::span<char> d, std::string_view s) {
  std::size_t copied = std::min(d.size(), s.size());
  std::memmove(d.data(), s.data(), copied);
  std::fill(d.begin() + static_cast<std::ptrdiff_t>(copied), d.end(), ' ');
}

std::size_t TrimmedLength(std::string_view t) {
  // Table lines are mostly trailing blanks: step back a block at a time before going byte-wise.
  constexpr std::size_t kBlock = 16;
  static constexpr char kBlanks[kBlock] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::size_t end = t.size();
  // For example, a 40-character text ending in 20 blanks steps back one block of 16 to 24, then
  // one byte at a time to 20.
  while (end >= kBlock && std::memcmp(t.data() + end - kBlock, kBlanks, kBlock) == 0) {
    end -= kBlock;
  }
  while (end > 0 && t[end - 1] == ' ')
    --end;
  return end;
}

std::string_view Trimmed(std::string_view t) {
  return t.substr(0, TrimmedLength(t));
}

std::string_view TrimmedLeftAdjusted(std::string_view t) {
  std::size_t leading = t.find_first_not_of(' ');
  // An empty or all-blank text gives an empty view rather than reaching substr with npos.
  if (leading == std::string_view::npos) return {};
  return Trimmed(t.substr(leading));
}

bool Contains(std::string_view t, std::string_view p) {
  return t.find(p) != std::string_view::npos;
}

namespace {

bool Overlaps(std::span<const char> d, std::string_view s) {
  if (s.empty() || d.empty()) return false;
  std::less<const char*> before;
  // std::less gives a total order even for pointers into unrelated arrays, where a plain <
  // comparison does not.
  return before(s.data(), d.data() + d.size()) && before(d.data(), s.data() + s.size());
}

}  // namespace

void Joined(std::span<char> d, std::initializer_list<std::string_view> operands) {
  // An operand that starts exactly where it is copied to (a line joined to its own trimmed
  // text) survives the copy; any other operand inside d is copied out first.
  std::size_t at = 0;
  bool needsCopy = false;
  for (std::string_view s : operands) {
    if (Overlaps(d, s) && !(s.data() == d.data() + at)) needsCopy = true;
    at += s.size();
  }
  if (needsCopy) {
    std::string whole = JoinedWhole(operands);
    Assign(d, whole);
    return;
  }
  std::size_t room = d.size();
  at = 0;
  for (std::string_view s : operands) {
    // Once the span is full, the remaining operands are dropped.
    if (room == 0) break;
    std::size_t n = std::min(s.size(), room);
    // An operand that already sits at its target is skipped: in Joined(part,
    // {Trimmed(part.View()), entry}), the first operand stays in place.
    if (s.data() != d.data() + at) std::memcpy(d.data() + at, s.data(), n);
    at += n;
    room -= n;
  }
  std::fill(d.begin() + static_cast<std::ptrdiff_t>(at), d.end(), ' ');
}

std::string JoinedWhole(std::initializer_list<std::string_view> operands) {
  std::size_t total = 0;
  for (std::string_view s : operands)
    total += s.size();
  std::string whole;
  whole.reserve(total);
  for (std::string_view s : operands)
    whole.append(s);
  return whole;
}

std::string_view Prefix(std::string_view t, int k) {
  // The int is checked before it is cast, so a negative k yields an empty view rather than a huge
  // size_t; a k past the end is clamped by substr.
  if (k <= 0) return {};
  return t.substr(0, static_cast<std::size_t>(k));
}
