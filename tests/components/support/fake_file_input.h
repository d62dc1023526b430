// A file input over texts held in memory, which counts opens, reads and closes and fails the
// call a test names.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quillon/platform/file_input.h"

namespace quillon::test {

class FakeFileInput : public platform::IFileInput {
 public:
  std::map<std::string, std::string> files;
  int openError = 0;       // errno for Open, 0 to succeed
  int failReadNumber = 0;  // the read (counting from 1) that fails with readError
  int readError = EIO;
  int close_error = 0;
  std::vector<size_t> readSizes;
  std::vector<uintptr_t> readBuffers;
  int opened = 0, closed = 0;

  int Open(const std::string& path) override {
    if (openError) return Fail(openError);
    if (!files.count(path)) return Fail(ENOENT);
    content_ = files[path];
    position_ = 0;
    ++opened;
    return 3;
  }
  std::ptrdiff_t Read(int, void* buffer, size_t size) override {
    readSizes.push_back(size);
    readBuffers.push_back(reinterpret_cast<uintptr_t>(buffer));
    if (static_cast<int>(readSizes.size()) == failReadNumber) return Fail(readError);
    const size_t n = std::min(size, content_.size() - position_);
    content_.copy(static_cast<char*>(buffer), n, position_);
    position_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  int OpenRegular(const std::string& path) override {
    if (files.count(path) && path.rfind("/dev/", 0) == 0) return kNotRegularFile;
    return Open(path);
  }
  int Close(int) override {
    ++closed;
    return close_error != 0 ? Fail(close_error) : 0;
  }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  std::string content_;
  size_t position_ = 0;
};

}  // namespace quillon::test
