// Reading a module file's resources as data: the resource image of a package or language
// module is the ELF section below, found through the section headers without loading the
// file. Only 64-bit little-endian ELF files are read.
#include <elf.h>
#include <fcntl.h>

#include <cstring>
#include <string>

#include "descriptor.h"
#include "quillon/platform/modules.h"

namespace quillon::platform {
namespace {

constexpr char kResourceSection[] = "quillon_rsrc";
constexpr uint64_t kMaxSection = 64u << 20;  // no resource image is anywhere near this

bool ReadAt(FileSystemCalls& os, int fd, void* buffer, size_t size, uint64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t n = os.Pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadModuleResources(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<uint8_t>> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  FileSystemCalls& os = CurrentFileSystemCalls();
  // Without waiting: a FIFO at the path (beside a package, where a language module is looked
  // for) is refused below instead of holding the reader until someone writes to it.
  Descriptor fd(os, os.OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0));
  if (!fd.valid()) return fail(std::strerror(errno));
  struct stat st {};
  if (os.Fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const auto file_size = static_cast<uint64_t>(st.st_size);

  Elf64_Ehdr header{};
  if (!ReadAt(os, fd.get(), &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return fail("not an ELF module");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return fail("not a 64-bit little-endian module");
  if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum || header.e_shoff > file_size ||
      header.e_shnum * uint64_t{sizeof(Elf64_Shdr)} > file_size - header.e_shoff)
    return fail("bad section table");
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!ReadAt(os, fd.get(), sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff))
    return fail("truncated section table");
  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_offset > file_size || names.sh_size > file_size - names.sh_offset ||
      names.sh_size > kMaxSection)
    return fail("bad section names");
  std::string name_table(names.sh_size, '\0');
  if (!ReadAt(os, fd.get(), name_table.data(), name_table.size(), names.sh_offset))
    return fail("truncated section names");
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= name_table.size() || std::strcmp(name_table.c_str() + s.sh_name, kResourceSection) != 0)
      continue;
    if (s.sh_type == SHT_NOBITS || s.sh_offset > file_size || s.sh_size > file_size - s.sh_offset ||
        s.sh_size > kMaxSection)
      return fail("bad resource section");
    std::vector<uint8_t> bytes(s.sh_size);
    if (!ReadAt(os, fd.get(), bytes.data(), bytes.size(), s.sh_offset))
      return fail("truncated resource section");
    return bytes;
  }
  return fail("no resources");
}

}  // namespace quillon::platform
