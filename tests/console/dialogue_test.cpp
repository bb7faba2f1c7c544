// A pass of a program's dialogue on the memory console, through the stream
// layer: prompts written to Output, numbers read from Input through the line
// editor, the pause for a key.  What ties them together: the rest of a line
// stays in Input's buffer for the next read, and a key code left pending at
// the pause is the first key of the next line.
#include "crt_fixture.h"

#include "core/readint.h"

namespace crttest {
namespace {

class DialogueTest : public CrtTest {
 protected:
  void Prompt(const ShortString& text) {
    WriteString(0, Output, text);
    WriteEnd(Output);
  }
  int32_t ReadNumber() {
    int32_t value = -1;
    ReadInteger(Input, value);
    ReadEnd(Input);
    return value;
  }
};

TEST_F(DialogueTest, TwoNumbersOnOneLineSatisfyTwoReads) {
  Type("5 3\r");
  Prompt("Enter width =  ");
  EXPECT_EQ(ReadNumber(), 5);
  Prompt("Enter height =  ");
  // No key is queued any more: a second line edit would abort the test.
  EXPECT_EQ(ReadNumber(), 3);
  WriteString(0, Output, "Perimeter = ");
  WriteInteger(0, Output, 16);
  WriteLnEnd(Output);
  EXPECT_EQ(InOutRes, 0);

  EXPECT_EQ(Row(0), "Enter width =  5 3");
  EXPECT_EQ(Row(1), "Enter height =  Perimeter = 16");
  EXPECT_EQ(Cursor().X, 0);
  EXPECT_EQ(Cursor().Y, 2);

  // The pause, then the next pass: the line end left in the buffer is
  // skipped and a new line edit starts behind the new prompt.
  Type(" ");
  ReadKey();
  Prompt("Enter width =  ");
  Type("12\r");
  EXPECT_EQ(ReadNumber(), 12);
  EXPECT_EQ(Row(2), "Enter width =  12");
}

TEST_F(DialogueTest, EnterOnAnEmptyLineStartsANewLineEditWithoutAPrompt) {
  Prompt("Enter N =  ");
  Type("\r\r7\r");
  EXPECT_EQ(ReadNumber(), 7);
  EXPECT_EQ(Row(0), "Enter N =");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "7");
}

TEST_F(DialogueTest, ArrowKeyAtThePausePutsItsLetterAtTheStartOfTheNextLine) {
  Type("4\r");
  Prompt("Enter N =  ");
  EXPECT_EQ(ReadNumber(), 4);
  Extended(38, 72);  // Up at the pause
  EXPECT_EQ(ReadKey(), 0);
  Prompt("Enter N =  ");
  Type("9\r");
  ReadNumber();
  EXPECT_EQ(InOutRes, 106);  // "H9" is no number
  InOutRes = 0;
  EXPECT_EQ(Row(1), "Enter N =  H9");
}

}  // namespace
}  // namespace crttest
