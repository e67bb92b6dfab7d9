// Texts of a fixed capacity: blank-padded on assignment, cut when longer.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

template <std::size_t N>
struct FixedText {
  // Every text starts as all blanks, so an item that a read leaves alone holds a defined value.
  std::array<char, N> chars = [] {
    std::array<char, N> blanks{};
    blanks.fill(' ');
    return blanks;
  }();

  std::string_view View() const { return {chars.data(), N}; }
  std::span<char> Span() { return chars; }
};

// d holds the first d.size() characters of s, blank-filled when s is shorter.
void Assign(std::span<char> d, std::string_view s);

// The position of the last character that is not a blank; 0 for an empty or all-blank text.
std::size_t TrimmedLength(std::string_view t);

// t without its trailing blanks.
std::string_view Trimmed(std::string_view t);

// t without its leading and trailing blanks: the trimmed form of the left-adjusted text.
std::string_view TrimmedLeftAdjusted(std::string_view t);

// True when p occurs in t, compared byte for byte; an empty pattern is always found.
bool Contains(std::string_view t, std::string_view p);

// d holds the operands in order, cut at its capacity and blank-filled. An operand may lie
// inside d itself: the result is as if every operand had been copied first.
void Joined(std::span<char> d, std::initializer_list<std::string_view> operands);

// The operands one after another, nothing cut or filled.
std::string JoinedWhole(std::initializer_list<std::string_view> operands);

// The first k characters of t; k <= 0 gives an empty text.
std::string_view Prefix(std::string_view t, int k);

// t without its leading blanks, followed by as many blanks as were removed.
template <std::size_t N>
FixedText<N> LeftAdjusted(const FixedText<N>& t) {
  FixedText<N> result;
  std::string_view v = t.View();
  std::size_t leading = v.find_first_not_of(' ');
  Assign(result.Span(), leading == std::string_view::npos ? v : v.substr(leading));
  return result;
}

// Convenience for the common case of a FixedText destination.
template <std::size_t N>
void Assign(FixedText<N>& d, std::string_view s) {
  Assign(d.Span(), s);
}

template <std::size_t N>
void Joined(FixedText<N>& d, std::initializer_list<std::string_view> operands) {
  Joined(d.Span(), operands);
}
