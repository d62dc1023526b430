/*
 * Computes CRC-32 register values over bytes, text and files, and keeps one as component state.
 * Changing the start value or the text recomputes the stored CRC from the text, while setting a
 * file name replaces it with the file's CRC, so the last of these to take effect decides what is
 * stored. Calculate and CalculateFile return their result and store nothing.
 */
#include "quillon/crc.h"

#include <algorithm>
#include <cerrno>

#include "crc_file_reader.h"
#include "quillon/platform/file_input.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/file_name.h"
#include "quillon/rtl/format.h"
#include "quillon/rtl/properties.h"

namespace quillon {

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

// A `count` beyond the span is cut to it: 10 over 4 bytes runs 4. Testing for zero and below first
// keeps the cast from turning -1 into a huge length.
uint32_t TCRC::Calculate(uint32_t start, std::span<const uint8_t> bytes, int32_t count) const {
  if (count <= 0) return start;
  return Crc32Update(start, bytes.data(), std::min(bytes.size(), static_cast<size_t>(count)));
}

uint32_t TCRC::CalculateFile(const std::string& name) const {
  return ReadFile(name, false);
}

uint32_t TCRC::ReadFile(const std::string& name, bool regular_only) const {
  platform::IFileInput& input = input_ ? *input_ : platform::SystemFileInput();
  const int handle = regular_only ? input.OpenRegular(name) : input.Open(name);
  // Tested ahead of the errno case so that it gets a message of its own.
  if (handle == platform::IFileInput::kNotRegularFile)
    throw rtl::EConvertError(rtl::Format(
        "'%s' is not a regular file: its CRC is not read while a form is read, ask for it afterwards",
        {name}));
  if (handle < 0) throw rtl::EInOutError::FromErrno(errno);
  uint32_t crc;
  try {
    crc = crc32_detail::CrcOfOpenFile(input, handle, init_value_, crc32_detail::kFileChunkPlan, threads_);
  } catch (...) {
    (void)input.Close(handle);  // the read error is the one to report
    throw;
  }
  // A failed close fails the call even though the CRC is already computed.
  if (input.Close(handle) != 0) throw rtl::EInOutError::FromErrno(errno);
  return crc;
}

void TCRC::SetInit(uint32_t value) {
  if (value == init_value_) return;
  init_value_ = value;
  // With empty text this stores the start value itself, as Crc32Update returns its start for size
  // 0.
  crc_ = Crc32Update(init_value_, strings_.data(), strings_.size());
}

void TCRC::SetString(const std::string& value) {
  if (value == strings_) return;
  strings_ = value;
  crc_ = Crc32Update(init_value_, strings_.data(), strings_.size());
}

void TCRC::SetFileName(const std::string& value) {
  file_name_ = value;
  // An empty name keeps the stored CRC. Unlike in SetInit and SetString, setting the same value
  // again is not skipped: the file is read anew.
  if (file_name_.empty()) return;
  // A stored name is read while the form loads; what could keep the read waiting or running
  // for ever (a FIFO, /dev/zero) must not hold up the form.
  const rtl::TComponentState state = ComponentState();
  const bool reading_form = state.Contains(rtl::TComponentStateFlag::csReading) ||
                            state.Contains(rtl::TComponentStateFlag::csLoading);
  crc_ = ReadFile(file_name_, reading_form);
}

}  // namespace quillon
