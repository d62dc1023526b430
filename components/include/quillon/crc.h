// TCRC: the CRC-32 of a file or of a text, computed the moment the file name or the text
// is assigned. The register starts at InitValue and is not complemented at the end, so
// the default start of 0xFFFFFFFF gives the complement of the standard CRC-32 (the text
// "abc" gives 0xCADBBE3D) and a start of 0 the reflected CRC with a zero preset.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "quillon/components_export.h"
#include "quillon/crc32.h"
#include "quillon/rtl/component.h"

namespace quillon::platform {
class IFileInput;
}

namespace quillon {

class QUILLON_COMPONENTS_EXPORT TCRC : public rtl::TComponent {
  QUILLON_CLASS(TCRC)

 public:
  // InitValue 0xFFFFFFFF, CRC 0, empty About, Strings and FileName.
  explicit TCRC(rtl::TComponent* AOwner);

  // The register after running from `start` over the first `count` bytes of `bytes`
  // (table-driven result, no final complement). A count of 0 or less gives `start`; a
  // count beyond the bytes given stops at their end. Changes nothing.
  uint32_t Calculate(uint32_t start, std::span<const uint8_t> bytes, int32_t count) const;

  // The register after running from InitValue over the whole content of the file `name`,
  // read as raw bytes and opened for reading only; an empty file gives InitValue.
  // Memory use does not grow with the file; a large regular file is read in chunks on
  // several threads, with the same result. Fails with rtl::EInOutError carrying errno
  // (2 for a missing file) when the file cannot be opened, read or closed; the file is
  // closed before the error leaves. Changes no property.
  uint32_t CalculateFile(const std::string& name) const;

  // Design-time text; no behaviour.
  const std::string& About() const { return about_; }
  void SetAbout(const std::string& value) { about_ = value; }

  // The value the register starts from. Assigning a different value recomputes CRC over
  // the text of Strings; assigning the same value does nothing.
  uint32_t InitValue() const { return init_value_; }
  void SetInit(uint32_t value);

  // The text last assigned, taken as its bytes. Assigning a different text (exact
  // comparison) sets CRC to the text's CRC from InitValue; the same text does nothing,
  // so CRC keeps whatever it holds.
  const std::string& Strings() const { return strings_; }
  void SetString(const std::string& value);

  // The file name last assigned. Assigning any non-empty name, the same one too, reads
  // the file and sets CRC to CalculateFile(name); an empty name keeps CRC. When the file
  // cannot be read the name is kept, CRC is unchanged and the EInOutError passes on.
  // While a stored form is read, only a regular file is read, opened so that nothing can
  // make it wait: any other kind (a FIFO, a device such as /dev/zero, a folder) fails with
  // rtl::EConvertError, and a program that wants its CRC assigns the name again after.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& value);

  // The result of the last computation, or the value last written here.
  uint32_t CRC() const { return crc_; }
  void SetCRC(uint32_t value) { crc_ = value; }

  // The threads a large file is read on: 0 (the default) chooses from the file's size and
  // the processors, 1 reads every file in one sequential pass. The result is the same
  // whatever it is.
  unsigned Threads() const { return threads_; }
  void SetThreads(unsigned Value) { threads_ = Value; }

  // Where files are read from; nullptr (the default) is the system's file system. The
  // input must outlive its use here.
  void SetFileInput(platform::IFileInput* input) { input_ = input; }

 private:
  // CalculateFile; with `regular_only`, through IFileInput::OpenRegular.
  uint32_t ReadFile(const std::string& name, bool regular_only) const;

  std::string about_;
  // The text, which is also the byte copy that InitValue recomputes over: its length is
  // the byte count, so the two can never disagree.
  std::string strings_;
  uint32_t crc_ = 0;
  uint32_t init_value_ = 0xFFFFFFFFu;
  std::string file_name_;
  platform::IFileInput* input_ = nullptr;
  unsigned threads_ = 0;
};

}  // namespace quillon
