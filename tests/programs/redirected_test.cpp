// Every program with standard input and output redirected to pipes: the
// input bytes are key presses, the output is the teletype transcript with
// the echo, a report is written in place, and the end of input ends the
// program with status 0.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace programs_test {
namespace {

struct Transcript {
  std::string program;
  std::string input;
  std::string output;  // "{addr}": 8 upper-case hexadecimal digits
  int exitCode;
};

std::string Addr() { return "{addr}"; }
std::string ReportText(int number) {
  return "Runtime error " + std::to_string(number) + " at $" + Addr() + "\r\n  $" + Addr() + "\r\n  $" + Addr() +
         "\r\n\r\n";
}

std::string Lines(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

const Transcript Transcripts[] = {
    {"perimeter", "5\n3\nx",
     "Enter width =  5\r\nEnter height =  3\r\nPerimeter = 16\r\nEnter width =  ", 0},
    {"perimeter", "abc\n", "Enter width =  abc\r\n" + ReportText(106), 106},
    {"weight", "10 20\n", "Enter volume =  10 20\r\nEnter density =  Weight = 200\r\n", 0},
    {"division", "7\n0\nx-32768\n-1\n",
     "Enter first number =  7\r\nEnter second number =  0\r\nError, second number = 0\r\n"
     "Enter first number =  -32768\r\nEnter second number =  -1\r\n" + ReportText(201),
     201},
    {"naturals", "12\n", "Enter N =  12\r\n123456789101112\r\n", 0},
    {"table", "x", Lines(TableRows(2)), 0},
};

void PrintTo(const Transcript& t, std::ostream* out) { *out << t.program << " with input " << t.input.size() << " bytes"; }

class Redirected : public ::testing::TestWithParam<Transcript> {};

TEST_P(Redirected, GivesATranscript) {
  const Transcript& t = GetParam();
  ptytest::Options options;
  options.stdinFrom = ptytest::Stream::Pipe;
  options.stdoutTo = ptytest::Stream::Pipe;
  ptytest::PtyScreen screen;
  ASSERT_TRUE(screen.Start(ptytest::BinPath(t.program), options)) << screen.Error();
  screen.SendStdin(t.input);
  screen.CloseStdin();
  ASSERT_TRUE(screen.WaitForExit()) << screen.StdoutBytes();
  EXPECT_EQ(screen.ExitCode(), t.exitCode);
  EXPECT_TRUE(std::regex_match(screen.StdoutBytes(), Pattern(t.output)))
      << "got:\n" << screen.StdoutBytes() << "\nexpected:\n" << t.output;
  EXPECT_EQ(screen.Text().find_first_not_of("\n "), std::string::npos) << "the terminal stays untouched";
}

// A driver that waits for each prompt before it answers: every prompt (and
// the result before a pause) is in the pipe while the program waits.
struct Exchange {
  std::string program;
  // What the output ends with, then the keys sent.
  std::vector<std::pair<std::string, std::string>> steps;
};

std::vector<Exchange> Exchanges() {
  const std::vector<std::string> tables = TableRows(2);
  return {
      {"perimeter",
       {{"Enter width =  ", "5\n"}, {"5\r\nEnter height =  ", "3\n"}, {"Perimeter = 16\r\n", "x"},
        {"Enter width =  ", "1 2\n"}, {"Perimeter = 6\r\n", ""}}},
      {"weight", {{"Enter volume =  ", "10\n"}, {"Enter density =  ", "20\n"}, {"Weight = 200\r\n", ""}}},
      {"division",
       {{"Enter first number =  ", "7\n"}, {"Enter second number =  ", "0\n"},
        {"Error, second number = 0\r\n", "x"}, {"Enter first number =  ", ""}}},
      {"naturals", {{"Enter N =  ", "3\n"}, {"\r\n123\r\n", "x"}, {"Enter N =  ", ""}}},
      {"table", {{tables[6] + "\r\n", "x"}, {tables[13] + "\r\n", ""}}},
  };
}

TEST(Redirected, EveryPromptIsInThePipeBeforeItsAnswerIsSent) {
  for (const Exchange& exchange : Exchanges()) {
    SCOPED_TRACE(exchange.program);
    ptytest::Options options;
    options.stdinFrom = ptytest::Stream::Pipe;
    options.stdoutTo = ptytest::Stream::Pipe;
    ptytest::PtyScreen screen;
    ASSERT_TRUE(screen.Start(ptytest::BinPath(exchange.program), options)) << screen.Error();
    for (const auto& [shown, keys] : exchange.steps) {
      ASSERT_TRUE(screen.WaitFor([&] {
        const std::string& out = screen.StdoutBytes();
        return out.size() >= shown.size() && out.compare(out.size() - shown.size(), shown.size(), shown) == 0;
      })) << "waiting for \"" << shown << "\", got:\n" << screen.StdoutBytes();
      screen.SendStdin(keys);
    }
    screen.CloseStdin();
    ASSERT_TRUE(screen.WaitForExit());
    EXPECT_EQ(screen.ExitCode(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pipes, Redirected, ::testing::ValuesIn(Transcripts), [](const auto& info) {
  return info.param.program + "_" + std::to_string(info.index);
});

}  // namespace
}  // namespace programs_test
