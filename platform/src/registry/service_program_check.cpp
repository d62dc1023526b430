#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/linux_registry_store.h"

namespace quillon::platform {
namespace {

// The kernel reads this much of a file to decide how to run it (BINPRM_BUF_SIZE), so a "#!" line
// longer than this names no interpreter it can start.
constexpr size_t kHeaderSize = 256;
// The kernel starts a chain of at most this many scripts, each the interpreter of the one before,
// before the compiled program at its end; a longer one fails with ELOOP.
constexpr int kMaxScripts = 5;
// Where `env` finds a bare program name in a system service: systemd's own search path.
constexpr std::string_view kServicePath[] = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                             "/usr/bin",        "/sbin",          "/bin"};

std::string Why(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// Why `path` (a folder, or the program itself) could be changed by someone other than root,
// or nothing when only root can change it.
std::optional<std::string> WhyNotRootOnly(const std::string& path, bool program) {
  struct stat st {};
  if (CurrentFileSystemCalls().FstatAt(AT_FDCWD, path.c_str(), &st, 0) != 0) return Why(path, errno);
  if (program && !S_ISREG(st.st_mode)) return path + " is not a regular file";
  if (st.st_uid != 0) return path + " does not belong to root";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return path + " may be written by others than root";
  if (program && !(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return path + " is not executable";
  return std::nullopt;
}

// Checks `path` and every folder above it.
std::optional<std::string> WhyNotRootOnlyUpwards(std::string path) {
  if (auto why = WhyNotRootOnly(path, true)) return why;
  for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/')) {
    path.resize(slash);
    if (auto why = WhyNotRootOnly(path, false)) return why;
  }
  return WhyNotRootOnly("/", false);
}

// The first bytes of a file, as the kernel reads them to start it.
std::optional<std::string> ReadHeader(const std::string& path, std::string& header) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  const int fd = os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return Why(path, errno);
  header.assign(kHeaderSize, '\0');
  size_t filled = 0;
  while (filled < header.size()) {
    const ssize_t n = os.Read(fd, header.data() + filled, header.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      os.Close(fd);
      return Why(path, error);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  os.Close(fd);
  header.resize(filled);
  return std::nullopt;
}

// Reads exactly `size` bytes at `offset`; false when the file is shorter or cannot be read.
bool ReadAt(FileSystemCalls& os, int fd, void* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n =
        os.Pread(fd, static_cast<char*>(buffer) + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The program interpreter (PT_INTERP, the dynamic loader) that the kernel starts for a compiled
// program, read from its program headers: empty for a static one, nothing when the headers cannot be
// read. Only the machine's own byte order is read; a foreign program cannot be started here anyway.
template <class Header, class ProgramHeader>
std::optional<std::string> ElfInterpreter(FileSystemCalls& os, int fd) {
  Header header{};
  if (!ReadAt(os, fd, &header, sizeof header, 0) || header.e_phentsize != sizeof(ProgramHeader))
    return std::nullopt;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ProgramHeader entry{};
    if (!ReadAt(os, fd, &entry, sizeof entry, static_cast<off_t>(header.e_phoff + i * sizeof entry)))
      return std::nullopt;
    if (entry.p_type != PT_INTERP) continue;
    if (entry.p_filesz < 2 || entry.p_filesz > PATH_MAX) return std::nullopt;
    std::string path(entry.p_filesz, '\0');
    if (!ReadAt(os, fd, path.data(), path.size(), static_cast<off_t>(entry.p_offset)) || path.back() != '\0')
      return std::nullopt;
    path.pop_back();
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
  }
  return std::string();
}

std::optional<std::string> ElfInterpreterOf(const std::string& file, const std::string& header) {
  FileSystemCalls& os = CurrentFileSystemCalls();
  const int fd = os.OpenAt(AT_FDCWD, file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (fd < 0) return std::nullopt;
  const bool wide = header.size() > EI_CLASS && header[EI_CLASS] == ELFCLASS64;
  std::optional<std::string> interpreter =
      wide ? ElfInterpreter<Elf64_Ehdr, Elf64_Phdr>(os, fd) : ElfInterpreter<Elf32_Ehdr, Elf32_Phdr>(os, fd);
  os.Close(fd);
  return interpreter;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<std::string> CheckChain(const std::string& program, int depth);

// `env NAME` runs NAME found in the search path: that program must be root's alone too.
std::optional<std::string> CheckEnvProgram(const std::string& script, std::string_view argument, int depth) {
  for (const std::string& word : Words(argument)) {
    if (word == "-S" || word.rfind("--split-string", 0) == 0 || word.find('=') != std::string::npos) continue;
    if (word.front() == '-') return script + " passes options to env that cannot be checked";
    if (word.find('/') != std::string::npos) return CheckChain(word, depth + 1);
    for (const std::string_view folder : kServicePath) {
      const std::string candidate = std::string(folder) + "/" + word;
      struct stat st {};
      if (CurrentFileSystemCalls().FstatAt(AT_FDCWD, candidate.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode))
        return CheckChain(candidate, depth + 1);
    }
    return script + " runs " + word + " through env, which finds no such program";
  }
  return std::nullopt;  // env alone, which prints the environment
}

// The program, the file it leads to, and what the kernel runs to start it (a script's "#!"
// interpreter, its own interpreter, and so on) must all be root's alone.
std::optional<std::string> CheckChain(const std::string& program, int depth) {
  if (program.empty() || program.front() != '/') return "the program's path is not absolute";
  // The path as given (a user could re-point a link in a folder of theirs) and the file it
  // leads to (a user could rewrite a file of theirs) must both be root's alone.
  if (auto why = WhyNotRootOnlyUpwards(program)) return why;
  const std::unique_ptr<char, decltype(&::free)> resolved(
      CurrentFileSystemCalls().RealPath(program.c_str(), nullptr), &::free);
  if (!resolved) return Why(program, errno);
  const std::string file = resolved.get();
  if (auto why = WhyNotRootOnlyUpwards(file)) return why;

  std::string header;
  if (auto why = ReadHeader(file, header)) return why;
  if (header.rfind("\x7f"
                   "ELF",
                   0) == 0) {
    // The kernel starts the program's loader first, as root: it must be root's alone too.
    const std::optional<std::string> loader = ElfInterpreterOf(file, header);
    if (!loader) return program + " is a compiled program whose headers cannot be read";
    if (loader->empty()) return std::nullopt;
    if (depth > kMaxScripts) return program + " nests interpreters deeper than the system starts them";
    if (auto why = CheckChain(*loader, depth + 1)) return "its loader " + *loader + ": " + *why;
    return std::nullopt;
  }
  if (header.rfind("#!", 0) != 0)
    return program + " is neither a compiled program nor a script with a #! line, so it cannot be started";
  const size_t end = header.find_first_of("\n", 2);
  if (end == std::string::npos && header.size() == kHeaderSize)
    return program + " has a #! line longer than the system reads";
  std::string_view line =
      std::string_view(header).substr(2, end == std::string::npos ? std::string::npos : end - 2);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  const size_t split = std::min(line.find_first_of(" \t"), line.size());
  const std::string interpreter(line.substr(0, split));
  const std::string_view argument = line.substr(split);
  if (interpreter.empty()) return program + " has a #! line that names no interpreter";
  if (interpreter.front() != '/')
    return program + " names its interpreter " + interpreter + " by a relative path";
  if (depth >= kMaxScripts) return program + " nests interpreters deeper than the system starts them";
  if (auto why = CheckChain(interpreter, depth + 1)) return "its interpreter " + interpreter + ": " + *why;
  const size_t slash = interpreter.rfind('/');
  if (interpreter.substr(slash + 1) == "env")
    if (auto why = CheckEnvProgram(program, argument, depth)) return why;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckRootOwnedProgram(const std::string& program) {
  return CheckChain(program, 0);
}

}  // namespace quillon::platform
