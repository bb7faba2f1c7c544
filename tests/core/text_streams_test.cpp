// Setting streams up and changing their state: Assign, OpenText, Close.
#include <gtest/gtest.h>

#include "core/handleio.h"
#include "core/textrec.h"
#include "stream_fixture.h"

namespace {

class TextStreams : public ::testing::Test {
 protected:
  void SetUp() override { ResetIoState(); }
  void TearDown() override {
    ResetIoState();
    // Assign takes its line ending from this global, which the first test changes; left alone, it
    // would carry over into later tests.
    DefaultTextLineBreakStyle = TextLineBreakStyle::CRLF;
  }
  RecordingStream out;
};

TEST_F(TextStreams, AssignStartsAFreshClosedRecord) {
  out.OpenOutput(true);
  WriteString(0, out.f, "pending");
  Assign(out.f, "");
  EXPECT_TRUE(out.transfers.empty());  // discarded without output
  EXPECT_EQ(out.closes, 0);
  EXPECT_EQ(out.f.Mode, ModeClosed);
  EXPECT_EQ(out.f.Handle, UnusedHandle);
  EXPECT_EQ(out.f.BufSize, 256);
  EXPECT_EQ(out.f.BufPos, 0);
  EXPECT_EQ(out.f.BufPtr, out.f.Buffer);
  EXPECT_EQ(out.f.OpenFunc, &FileOpenFunc);
  EXPECT_EQ(out.f.InOutFunc, nullptr);
  EXPECT_EQ(out.f.FlushFunc, nullptr);
  EXPECT_EQ(std::string(out.f.LineEnd.Chars, out.f.LineEnd.Length), "\r\n");
  EXPECT_EQ(out.f.Name[0], '\0');

  const std::pair<TextLineBreakStyle, const char*> styles[] = {
      {TextLineBreakStyle::LF, "\n"}, {TextLineBreakStyle::CR, "\r"}};
  // The style is set before Assign because the record gets its line ending during that call.
  for (const auto& [style, end] : styles) {
    DefaultTextLineBreakStyle = style;
    Assign(out.f, "name");
    EXPECT_EQ(std::string(out.f.LineEnd.Chars, out.f.LineEnd.Length), end);
    EXPECT_STREQ(out.f.Name, "name");
  }
}

// Reports the failure through InOutRes alone; the returned 0 says nothing about it.
SmallInt OpenFails(TextRec&) {
  InOutRes = 2;
  return 0;
}

TEST_F(TextStreams, AFailedOpenLeavesTheStreamClosed) {
  Assign(out.f, "");
  // Set after Assign, which would put FileOpenFunc back.
  out.f.OpenFunc = OpenFails;
  Rewrite(out.f);
  EXPECT_EQ(InOutRes, 2);
  EXPECT_EQ(out.f.Mode, ModeClosed);
}

TEST_F(TextStreams, OpeningAnOpenStreamClosesItFirst) {
  out.OpenOutput(false);
  WriteString(0, out.f, "last words");
  // Lets Reset succeed without a real file. The ten pending bytes and the one close call must then
  // come from closing the old output stream.
  out.f.OpenFunc = [](TextRec&) -> SmallInt { return 0; };
  Reset(out.f);
  EXPECT_EQ(out.AllTransferred(), "last words");
  EXPECT_EQ(out.closes, 1);
  EXPECT_EQ(out.f.Mode, ModeInput);
  EXPECT_EQ(out.f.BufPos, 0);
  EXPECT_EQ(out.f.BufEnd, 0);
}

TEST_F(TextStreams, CloseTransfersAndCallsTheCloseHookOnlyOffTheStandardHandles) {
  out.OpenOutput(false);
  WriteString(0, out.f, "tail");
  Close(out.f);
  EXPECT_EQ(out.AllTransferred(), "tail");
  EXPECT_EQ(out.closes, 1);
  EXPECT_EQ(out.f.Mode, ModeClosed);

  RecordingStream standard;
  standard.OpenOutput(false);
  // Bind gave the stream handle 100, for which Close calls the hook. With the standard output
  // handle the mode still becomes closed, but the count stays 0.
  standard.f.Handle = StdOutputHandle;
  Close(standard.f);
  EXPECT_EQ(standard.closes, 0);
  EXPECT_EQ(standard.f.Mode, ModeClosed);
}

TEST_F(TextStreams, GetInputAndGetOutputAreTheStandardStreams) {
  // Comparing addresses shows that the functions return the global records themselves, not copies.
  EXPECT_EQ(&GetInput(), &Input);
  EXPECT_EQ(&GetOutput(), &Output);
}

}  // namespace
