/*
 * Checks how LineChannel writers lay out and deliver lines. WriteFreeLine puts one blank before
 * its items and runs them together. It shows each 32-bit integer as a 12-wide right-aligned field.
 * It moves an item that would pass 79 characters to a new line and cuts longer items into
 * 79-character pieces. WritePlainLine adds only the blank and WriteBareLine adds nothing, and
 * neither wraps. Every line ends in CR LF. Written runs a writer against a fresh TempFile and
 * returns the file's bytes, and FaultOf captures the Fault a failing write throws.
 */
#include "text/line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "support/descriptor_bytes.h"

namespace {

// A temporary file that a channel writes to and the test reads back.
class TempFile {
 public:
  // mkstemp replaces the trailing XXXXXX of path_ in place and opens the file, so path_ holds the
  // real name that the destructor unlinks; a failed open leaves fd_ negative and only records a
  // test failure.
  TempFile() {
    path_ = ::testing::TempDir() + "line_writer_XXXXXX";
    fd_ = ::mkstemp(path_.data());
    EXPECT_GE(fd_, 0);
  }
  ~TempFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string Bytes() const { return DescriptorBytes(fd_); }

 private:
  std::string path_;
  int fd_ = -1;
};

// Each call gets its own file, so one case's output never mixes with another's; t.dat is the name
// a Fault from this channel would carry.
std::string Written(const std::function<void(LineChannel&)>& write) {
  TempFile file;
  LineChannel channel = MakeLineChannel(file.fd(), FaultChannel::OutputFile, "t.dat");
  write(channel);
  return file.Bytes();
}

std::string Line(const std::string& text) {
  return text + "\r\n";
}

// The texts as free-form lines show them: each after one blank, on a line of its own.
std::string FreeFormLines(std::initializer_list<std::string_view> texts) {
  std::string lines;
  for (std::string_view text : texts)
    lines.append(" ").append(text).append("\r\n");
  return lines;
}

// Each line holds 79 characters after the leading blank. 25 + 54 = 79 stays on one line, while 25
// + 55 = 80 moves the second item to a line of its own. The 88-character item first moves to a new
// line and then splits into 79 and 9. A single item splits the same way, 159 into 79, 79 and 1. No
// items and an empty item both give a line holding just the blank.
TEST(FreeFormLine, LaysOutItemsAndWrapsAtEightyCharacters) {
  const std::string s25(25, 'a');
  const std::string s54(54, 'b');
  const std::string s55(55, 'c');
  const std::string s88 = std::string(79, 'd') + std::string(9, 'e');
  struct Case {
    const char* name;
    std::function<void(LineChannel&)> write;
    std::string expected;
  };
  const Case cases[] = {
      {"no items", [](LineChannel& c) { WriteFreeLine(c, {}); }, FreeFormLines({""})},
      {"one text", [](LineChannel& c) { WriteFreeLine(c, {">>Run File Now ? Y/N"}); },
       FreeFormLines({">>Run File Now ? Y/N"})},
      {"text and number",
       [](LineChannel& c) {
         WriteFreeLine(c, {">>>>Neng = ", std::int32_t{3}});
       },
       FreeFormLines({">>>>Neng =            3"})},
      {"25 + 54 fit",
       [&](LineChannel& c) {
         WriteFreeLine(c, {s25, s54});
       },
       FreeFormLines({s25 + s54})},
      {"25 + 55 wrap",
       [&](LineChannel& c) {
         WriteFreeLine(c, {s25, s55});
       },
       FreeFormLines({s25, s55})},
      {"25 + 88 wrap and cut",
       [&](LineChannel& c) {
         WriteFreeLine(c, {s25, s88});
       },
       FreeFormLines({s25, std::string(79, 'd'), std::string(9, 'e')})},
      {"79 characters", [](LineChannel& c) { WriteFreeLine(c, {std::string(79, 'x')}); },
       FreeFormLines({std::string(79, 'x')})},
      {"80 commas", [](LineChannel& c) { WriteFreeLine(c, {std::string(80, ',')}); },
       FreeFormLines({std::string(79, ','), ","})},
      {"158 characters", [](LineChannel& c) { WriteFreeLine(c, {std::string(158, 'y')}); },
       FreeFormLines({std::string(79, 'y'), std::string(79, 'y')})},
      {"159 characters", [](LineChannel& c) { WriteFreeLine(c, {std::string(159, 'z')}); },
       FreeFormLines({std::string(79, 'z'), std::string(79, 'z'), "z"})},
      {"trailing blanks kept", [](LineChannel& c) { WriteFreeLine(c, {"ab  "}); },
       FreeFormLines({"ab  "})},
      {"empty text", [](LineChannel& c) { WriteFreeLine(c, {""}); }, FreeFormLines({""})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

TEST(FreeFormLine, NumberFieldsAreTwelveWideRightAligned) {
  struct Case {
    std::int32_t value;
    std::string field;
  };
  // The widest 32-bit value, -2147483648, is 11 characters, so even it gets one blank in its 12
  // columns, and the field follows the text with no separator.
  const Case cases[] = {
      {0, std::string(11, ' ') + "0"},
      {-5, std::string(10, ' ') + "-5"},
      {2147483647, "  2147483647"},
      {std::numeric_limits<std::int32_t>::min(), " -2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written([&](LineChannel& ch) {
                WriteFreeLine(ch, {"x", c.value});
              }),
              Line(" x" + c.field))
        << c.value;
  }
  const std::string error = ">>>>ERROR !!! Read Geometry Error ! Geometry";
  EXPECT_EQ(Written([&](LineChannel& ch) {
              WriteFreeLine(ch, {error, std::int32_t{3}});
            }),
            Line(" " + error + std::string(11, ' ') + "3"));
}

// 500 and 519 characters are far past the 79 at which WriteFreeLine wraps, yet each comes out on
// one line; an empty plain line is just the blank and an empty bare line just CR LF.
TEST(PlainAndBareLines, AreNeverWrappedOrCut) {
  const std::string text500(500, 'p');
  const std::string text519(519, 'q');
  EXPECT_EQ(Written([&](LineChannel& c) { WritePlainLine(c, text500); }), Line(" " + text500));
  EXPECT_EQ(Written([&](LineChannel& c) { WriteBareLine(c, text519); }), Line(text519));
  EXPECT_EQ(Written([](LineChannel& c) { WritePlainLine(c, ""); }), Line(" "));
  EXPECT_EQ(Written([](LineChannel& c) { WriteBareLine(c, ""); }), Line(""));
}

TEST(Delivery, EachLineReachesAPipeBeforeTheNextIsWritten) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  LineChannel channel = MakeLineChannel(ends[1], FaultChannel::ConsoleOutput);
  char buffer[64];
  WriteFreeLine(channel, {">>Type Input File Name (*.inp/Exit):"});
  // One read returns the whole first line and nothing more, which shows the line reached the
  // descriptor before WriteFreeLine returned; 64 bytes is room for either line.
  ssize_t n = ::read(ends[0], buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
            Line(" >>Type Input File Name (*.inp/Exit):"));
  WriteBareLine(channel, ">>Normal Exit of Program Zorvane.");
  n = ::read(ends[0], buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
            Line(">>Normal Exit of Program Zorvane."));
  ::close(ends[0]);
  ::close(ends[1]);
}

// Returns the Fault that write throws; if nothing is thrown the test is marked failed and a
// default-constructed Fault comes back.
Fault FaultOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const Fault& fault) {
    return fault;
  }
  ADD_FAILURE() << "no fault was thrown";
  return {};
}

TEST(Delivery, AFullDeviceGivesFault38WithTheReason) {
  // /dev/full opens but fails each write with ENOSPC, which the channel reports as Fault 38
  // carrying that errno and the channel's file name.
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  LineChannel channel = MakeLineChannel(fd, FaultChannel::OutputFile, "Rxn1_VRN.dat");
  Fault fault = FaultOf([&] { WritePlainLine(channel, "abc"); });
  EXPECT_EQ(fault.number, 38);
  EXPECT_EQ(fault.channel, FaultChannel::OutputFile);
  EXPECT_EQ(fault.fileName, "Rxn1_VRN.dat");
  EXPECT_EQ(fault.platformError, ENOSPC);
  ::close(fd);
}

TEST(Delivery, AClosedPipeGivesFault38AndNoSignal) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  // With the read end closed, writes to ends[1] fail with EPIPE; under SIGPIPE's default action
  // the process would end, so reaching the checks shows the failure came back as a Fault.
  LineChannel channel = MakeLineChannel(ends[1], FaultChannel::ConsoleOutput);
  Fault fault = FaultOf([&] { WriteFreeLine(channel, {"lost"}); });
  EXPECT_EQ(fault.number, 38);
  EXPECT_EQ(fault.channel, FaultChannel::ConsoleOutput);
  EXPECT_EQ(fault.platformError, EPIPE);
  ::close(ends[1]);
}

TEST(Delivery, AReadOnlyFileGivesFault47BeforeAnyCharacter) {
  TempFile file;
  // The file starts with five bytes of earlier content; Fault 47 must come before even the blank
  // that an empty free-form line writes, so those bytes stay as they were.
  ASSERT_EQ(::pwrite(file.fd(), "old\r\n", 5, 0), 5);
  LineChannel channel =
      MakeLineChannel(file.fd(), FaultChannel::OutputFile, "Rxn1_VRN.dat", /*readOnly=*/true);
  Fault fault = FaultOf([&] { WriteFreeLine(channel, {}); });
  EXPECT_EQ(fault.number, 47);
  EXPECT_EQ(fault.fileName, "Rxn1_VRN.dat");
  EXPECT_EQ(file.Bytes(), "old\r\n");
}

TEST(Delivery, LinesBeforeAFaultStayInTheFile) {
  TempFile file;
  LineChannel channel = MakeLineChannel(file.fd(), FaultChannel::OutputFile, "t.dat");
  WritePlainLine(channel, "first");
  channel.fd = -1;  // the descriptor fails from here on
  // The Fault ends only the failing write: the first line, already delivered, stays in the file.
  Fault fault = FaultOf([&] { WritePlainLine(channel, "second"); });
  EXPECT_EQ(fault.number, 38);
  EXPECT_EQ(file.Bytes(), Line(" first"));
}

}  // namespace
