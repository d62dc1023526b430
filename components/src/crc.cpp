#include "quillon/crc.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "quillon/platform/file_input.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/properties.h"

namespace quillon {
namespace {

// Reads go straight into a buffer aligned to a cache line: read(2) from the page cache into
// a buffer just past a page boundary runs several times slower. A file is read as a run of
// blocks of kBlock bytes; since running the register over consecutive stretches equals one
// run over all of them, the blocks that one read brings in are computed in one call, and a
// read takes many blocks at once so that large files do not cost a system call per block.
constexpr size_t kBlock = 2048;
constexpr size_t kFirstRead = 32 * kBlock;   // 64 KiB: enough for most files in one read
constexpr size_t kLargeRead = 512 * kBlock;  // 1 MiB once the file proves larger
constexpr std::align_val_t kAlignment{64};

struct AlignedDelete {
  void operator()(unsigned char* p) const { ::operator delete[](p, kAlignment); }
};
using Buffer = std::unique_ptr<unsigned char[], AlignedDelete>;

Buffer NewBuffer(size_t size) {
  return Buffer(static_cast<unsigned char*>(::operator new[](size, kAlignment)));
}

uint32_t ReadAll(platform::IFileInput& input, int handle, uint32_t crc) {
  size_t capacity = kFirstRead;
  Buffer buffer = NewBuffer(capacity);
  for (;;) {
    const std::ptrdiff_t n = input.Read(handle, buffer.get(), capacity);
    if (n < 0) throw rtl::EInOutError::FromErrno(errno);
    if (n == 0) return crc;
    crc = Crc32Update(crc, buffer.get(), static_cast<size_t>(n));
    if (static_cast<size_t>(n) == capacity && capacity < kLargeRead) {
      capacity = kLargeRead;
      buffer = NewBuffer(capacity);
    }
  }
}

}  // namespace

const rtl::TClass& TCRC::StaticClass() {
  static const rtl::TClass cls =
      rtl::ClassBuilder<TCRC>("TCRC", &rtl::TComponent::StaticClass())
          .Property("About", &TCRC::About, &TCRC::SetAbout)
          .Property("InitValue", &TCRC::InitValue, &TCRC::SetInit, rtl::DefaultValue(0xFFFFFFFFu))
          .Property("Strings", &TCRC::Strings, &TCRC::SetString)
          .Property("FileName", &TCRC::FileName, &TCRC::SetFileName,
                    rtl::PropOptions{.Type = &rtl::FileNameTypeInfo()})
          .Property("CRC", &TCRC::CRC, &TCRC::SetCRC)
          .Creatable()
          .Build();
  return cls;
}

TCRC::TCRC(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

uint32_t TCRC::Calculate(uint32_t start, std::span<const uint8_t> bytes, int32_t count) const {
  if (count <= 0) return start;
  return Crc32Update(start, bytes.data(), std::min(bytes.size(), static_cast<size_t>(count)));
}

uint32_t TCRC::CalculateFile(const std::string& name) const {
  platform::IFileInput& input = input_ ? *input_ : platform::SystemFileInput();
  const int handle = input.Open(name);
  if (handle < 0) throw rtl::EInOutError::FromErrno(errno);
  uint32_t crc;
  try {
    crc = ReadAll(input, handle, initValue_);
  } catch (...) {
    (void)input.Close(handle);  // the read error is the one to report
    throw;
  }
  if (input.Close(handle) != 0) throw rtl::EInOutError::FromErrno(errno);
  return crc;
}

void TCRC::SetInit(uint32_t value) {
  if (value == initValue_) return;
  initValue_ = value;
  crc_ = Crc32Update(initValue_, strings_.data(), strings_.size());
}

void TCRC::SetString(const std::string& value) {
  if (value == strings_) return;
  strings_ = value;
  crc_ = Crc32Update(initValue_, strings_.data(), strings_.size());
}

void TCRC::SetFileName(const std::string& value) {
  fileName_ = value;
  if (!fileName_.empty()) crc_ = CalculateFile(fileName_);
}

}  // namespace quillon
