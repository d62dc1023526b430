// A fresh folder below the system's temporary folder for a Windows test, removed with all it
// holds at the end. Paths are UTF-8 in the system's own form ("C:\...\name").
#pragma once

#include <process.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace quillon::test {

class TempFolder {
 public:
  TempFolder() {
    static int count = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("quillon-" + std::to_string(::_getpid()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The UTF-8 path of `relative` below the folder ("" for the folder itself).
  std::string Path(const std::string& relative = {}) const { return Utf8(Native(relative)); }
  std::filesystem::path Native(const std::string& relative) const {
    if (relative.empty()) return root_;
    return (root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()))).make_preferred();
  }

  std::string MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Native(relative));
    return Path(relative);
  }
  std::string WriteFile(const std::string& relative, const std::string& content = "") const {
    std::filesystem::create_directories(Native(relative).parent_path());
    std::ofstream(Native(relative), std::ios::binary) << content;
    return Path(relative);
  }
  // The file's content, or "<missing>".
  std::string Read(const std::string& relative) const {
    std::ifstream in(Native(relative), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) const {
    std::error_code ignored;
    return std::filesystem::exists(Native(relative), ignored);
  }

  static std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  std::filesystem::path root_;
};

}  // namespace quillon::test
