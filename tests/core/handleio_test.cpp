// Streams on real handles: pipes, files, the null device and the full
// device; the error mapping; what is a character device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "core/frame.h"
#include "core/handleio.h"
#include "test_pipe.h"

namespace {

// InOutRes and Errno are globals that outlive a test, so each test starts with both at zero;
// otherwise a code left by one test could be mistaken for the result of the next.
class HandleIo : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the default action, the write to a closed pipe in the failed-transfer test would kill
    // the whole test process instead of returning an error.
    signal(SIGPIPE, SIG_IGN);  // as the program frame does at start-up
    InOutRes = 0;
    Errno = 0;
  }
  void TearDown() override { InOutRes = 0; }
};

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST_F(HandleIo, CharacterDevicesGetTheFlushHookFilesAndPipesDoNot) {
  int null = open("/dev/null", O_WRONLY);
  Pipe p;
  char path[] = "/tmp/handleio_test_XXXXXX";
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  // The open descriptor keeps the file usable, so nothing stays behind in /tmp even if a later
  // check fails.
  unlink(path);

  EXPECT_TRUE(Do_IsDevice(null));
  EXPECT_FALSE(Do_IsDevice(p.write));
  EXPECT_FALSE(Do_IsDevice(file));
  EXPECT_FALSE(Do_IsDevice(12345));

  TextRec f;
  OpenStdIO(f, ModeOutput, null);
  EXPECT_EQ(f.Mode, ModeOutput);
  EXPECT_EQ(f.InOutFunc, &FileWriteFunc);
  EXPECT_EQ(f.FlushFunc, &FileWriteFunc);
  EXPECT_EQ(f.CloseFunc, &FileCloseFunc);
  // The same record is bound again on purpose: it still holds the flush hook from the null device,
  // so the nullptr check also shows that binding clears an old hook.
  OpenStdIO(f, ModeOutput, p.write);
  EXPECT_EQ(f.FlushFunc, nullptr);
  OpenStdIO(f, ModeOutput, file);
  EXPECT_EQ(f.FlushFunc, nullptr);
  OpenStdIO(f, ModeInput, p.read);
  EXPECT_EQ(f.InOutFunc, &FileReadFunc);
  EXPECT_EQ(f.FlushFunc, nullptr);
  close(null);
  close(file);
}

TEST_F(HandleIo, RedirectedOutputWaitsInTheBufferUntilItFills) {
  Pipe p;
  TextRec f;
  OpenStdIO(f, ModeOutput, p.write);
  WriteString(0, f, "Runtime error ");
  WriteLnEnd(f);
  // The write end is still open, so a blocking read of the empty pipe would hang here rather than
  // return -1.
  fcntl(p.read, F_SETFL, O_NONBLOCK);
  char bytes[512];
  EXPECT_EQ(read(p.read, bytes, sizeof bytes), -1);  // nothing written yet
  Flush(f);
  // 14 characters of text plus carriage return and line feed.
  ASSERT_EQ(read(p.read, bytes, sizeof bytes), 16);
  EXPECT_EQ(std::string(bytes, 16), "Runtime error \r\n");
}

TEST_F(HandleIo, AFailedTransferDropsTheBytesAndLeaves101) {
  struct Target {
    const char* name;
    const char* device;
    uint16_t primitiveCode;  // what Do_Write alone leaves
  };
  const Target targets[] = {
      {"disk full", "/dev/full", 101},
      {"closed pipe", nullptr, 109},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    Pipe p;
    int fd;
    if (t.device != nullptr) {
      fd = open(t.device, O_WRONLY);
    } else {
      p.CloseRead();
      fd = p.write;
    }
    ASSERT_GE(fd, 0);
    InOutRes = 0;
    EXPECT_EQ(Do_Write(fd, "abc", 3), 0);
    EXPECT_EQ(InOutRes, t.primitiveCode);
    EXPECT_EQ(Errno, 0);

    // The direct Do_Write has already left 101 in the disk full case; without this reset the check
    // after Flush could pass on that stale code.
    InOutRes = 0;
    TextRec f;
    OpenStdIO(f, ModeOutput, fd);
    WriteString(0, f, "abc");
    Flush(f);
    EXPECT_EQ(InOutRes, 101);
    EXPECT_EQ(f.BufPos, 0);
    if (t.device != nullptr) close(fd);
  }
}

TEST_F(HandleIo, PartialWritesAreContinuedUntilAllIsWritten) {
  Pipe p;
  const std::string big(1 << 20, 'w');  // far more than a pipe holds
  size_t received = 0;
  // The reader has to run beside the write: with nobody draining the pipe, a blocking write of
  // 1048576 bytes would never finish.
  std::thread reader([&] {
    char chunk[4096];
    ssize_t n;
    while ((n = read(p.read, chunk, sizeof chunk)) > 0) received += static_cast<size_t>(n);
  });
  EXPECT_EQ(Do_Write(p.write, big.data(), static_cast<int32_t>(big.size())),
            static_cast<int32_t>(big.size()));
  // Closing the write end gives the reader its end of file; without it join would wait forever.
  // The count is compared only after the join, when the thread no longer changes it.
  p.CloseWrite();
  reader.join();
  EXPECT_EQ(received, big.size());
  EXPECT_EQ(InOutRes, 0);
}

TEST_F(HandleIo, ReadsEndAtAClosedPipeAndFailOnABadHandle) {
  Pipe p;
  p.CloseWrite();
  char bytes[16];
  EXPECT_EQ(Do_Read(p.read, bytes, sizeof bytes), 0);
  EXPECT_EQ(InOutRes, 0);

  TextRec f;
  OpenStdIO(f, ModeInput, 9999);
  FileReadFunc(f);
  EXPECT_EQ(f.BufEnd, 0);
  EXPECT_EQ(f.BufPos, 0);
  EXPECT_EQ(InOutRes, 6);  // invalid handle
}

TEST_F(HandleIo, CloseNeverClosesACharacterDevice) {
  int null = open("/dev/null", O_WRONLY);
  Pipe p;
  Do_Close(null);
  EXPECT_TRUE(IsOpen(null));
  // A duplicate is closed, so p.write itself stays open.
  int pipeEnd = dup(p.write);
  Do_Close(pipeEnd);
  EXPECT_FALSE(IsOpen(pipeEnd));

  TextRec f;
  OpenStdIO(f, ModeOutput, null);
  Close(f);
  EXPECT_EQ(f.Handle, UnusedHandle);
  EXPECT_TRUE(IsOpen(null));
  close(null);
}

TEST_F(HandleIo, OperatingSystemCodesMapOntoInOutRes) {
  // Of the codes here, 19, 21 and 31 come out 131 higher, several others collapse to 5 or 101, and
  // the rest pass through cut to 16 bits, as 0x12345 becomes 0x2345.
  const std::pair<int32_t, uint16_t> table[] = {
      {19, 150}, {21, 152}, {31, 162}, {32, 5},  {112, 101}, {145, 5},
      {183, 5},  {2, 2},    {5, 5},    {6, 6},   {18, 18},   {33, 33},
      {109, 109}, {0x12345, 0x2345},
  };
  for (const auto& [code, result] : table) {
    SCOPED_TRACE(code);
    Errno = code;
    Errno2InOutRes();
    EXPECT_EQ(InOutRes, result);
    EXPECT_EQ(Errno, 0);
  }
}

TEST_F(HandleIo, AnEmptyNameOpensOnTheStandardHandles) {
  SysInitStdIO();
  EXPECT_EQ(StdInputHandle, 0);
  EXPECT_EQ(StdOutputHandle, 1);
  EXPECT_EQ(StdErrorHandle, 2);
  TextRec f;
  Assign(f, "");
  Rewrite(f);
  EXPECT_EQ(InOutRes, 0);
  EXPECT_EQ(f.Mode, ModeOutput);
  EXPECT_EQ(f.Handle, StdOutputHandle);
  EXPECT_EQ(f.InOutFunc, &FileWriteFunc);
  Assign(f, "");
  Reset(f);
  EXPECT_EQ(f.Mode, ModeInput);
  EXPECT_EQ(f.Handle, StdInputHandle);
  EXPECT_EQ(f.InOutFunc, &FileReadFunc);

  Assign(f, "somefile.txt");
  Rewrite(f);
  EXPECT_EQ(InOutRes, 2);
  EXPECT_EQ(f.Mode, ModeClosed);
}

TEST_F(HandleIo, BindingAHandleInAnyOtherModeIsRunTimeError102) {
  // The statement runs in a child process, because the error ends the program that raises it.
  EXPECT_EXIT(
      {
        TextRec f;
        OpenStdIO(f, ModeAppend, 1);
      },
      ::testing::ExitedWithCode(102), "");
}

}  // namespace
