// Host strings over a mapped file: the record bundles read, the bytes as the file holds them,
// and a file cut shorter while mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host_fixture.hpp"

namespace {

// A temporary file holding `bytes`, open for reading and writing, removed at the end.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string &bytes) {
    char name[] = "/tmp/qvx-mapped-XXXXXX";
    fd_ = mkstemp(name);
    path_ = name;
    if (fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    std::remove(path_.c_str());
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Bytes no two pages share, so that a page in the wrong place shows.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char('A' + (i * 7 + i / 4096) % 26);
  return bytes;
}

TEST_F(HostTest, MappedFileStringHoldsTheFileWithAZeroByteAfterIt) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  for (std::size_t size : {std::size_t(1), page - 1, page, page + 1, 3 * page + 17}) {
    SCOPED_TRACE(size);
    const std::string bytes = pattern(size);
    TemporaryFile file(bytes);
    ASSERT_GE(file.fd(), 0);
    host::String s = host::String::mapped_file(file.fd(), size);
    ASSERT_TRUE(s);
    EXPECT_EQ(s.bytes(), bytes);
    EXPECT_EQ(s.get()->length, int32_t(size));
    EXPECT_EQ(s.get()->buffer[1 + size], '\0') << "a zero byte after the text";
    EXPECT_EQ(s.encoding(), REAL_ENCODING_NONE);
    EXPECT_FALSE(s.cut_short());
    host::String copy = s;
    EXPECT_EQ(s.references(), 2);
  }
  EXPECT_EQ(host.counts().strings, 0u) << "every string given back";
}

TEST_F(HostTest, MappedFileStringOfNothingOrOfNoFileIsNil) {
  TemporaryFile file("x");
  EXPECT_FALSE(host::String::mapped_file(file.fd(), 0));
  EXPECT_FALSE(host::String::mapped_file(-1, 10));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(host::String::mapped_file(pipe_ends[0], 10)) << "a pipe cannot be mapped";
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_EQ(host.counts().strings, 0u);
}

// A file cut shorter while mapped would end the process at the first read past its new end.
// The last page was written (the zero byte after the text), so it is the string's own copy: a cut
// within it shows no fault, only the file's size.
TEST_F(HostTest, MappedFileCutShorterReadsAsZerosAndSaysSo) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  struct Case {
    const char *what;
    std::size_t size, kept, zeros_from;
  };
  for (const Case &c :
       {Case{"to nothing", 4 * page + 5, 0, 0}, Case{"to a page", 4 * page + 5, page, page},
        Case{"within the last page", 2 * page + 100, 2 * page + 10, 2 * page + 100}}) {
    SCOPED_TRACE(c.what);
    const std::string bytes = pattern(c.size);
    TemporaryFile file(bytes);
    host::String s = host::String::mapped_file(file.fd(), c.size);
    ASSERT_TRUE(s);
    ASSERT_EQ(ftruncate(file.fd(), off_t(c.kept)), 0);
    std::string seen(s.bytes());  // reads every page
    ASSERT_EQ(seen.size(), c.size);
    EXPECT_EQ(seen.substr(0, c.zeros_from), bytes.substr(0, c.zeros_from));
    EXPECT_EQ(seen.substr(c.zeros_from), std::string(c.size - c.zeros_from, '\0'));
    EXPECT_TRUE(s.cut_short());
  }
  EXPECT_EQ(host.counts().strings, 0u);
}

// Such a fault goes on to the handler there was before (a sanitizer's, which reports it and
// exits), or else ends the process with SIGBUS; either way the read past the end never returns.
TEST_F(HostTest, BusErrorsOutsideMappedFilesStillEndTheProcess) {
  TemporaryFile file(pattern(8192));
  host::String s = host::String::mapped_file(file.fd(), 8192);  // the handler is in place
  ASSERT_TRUE(s);
  constexpr int kReadReturned = 42;
  auto ended_at_the_fault = [](int status) {
    return WIFSIGNALED(status) ? WTERMSIG(status) == SIGBUS
                               : WIFEXITED(status) && WEXITSTATUS(status) != kReadReturned;
  };
  EXPECT_EXIT(
      {
        TemporaryFile other(pattern(8192));
        void *mapped = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, other.fd(), 0);
        if (mapped == MAP_FAILED || ftruncate(other.fd(), 0) != 0) std::abort();
        (void)static_cast<volatile char *>(mapped)[4096];
        std::_Exit(kReadReturned);
      },
      ended_at_the_fault, "");
}

}  // namespace
