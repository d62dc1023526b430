// What the CRC does with files that are no regular files: FIFOs and devices.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "quillon/crc.h"
#include "quillon/rtl/exceptions.h"
#include "quillon/rtl/form_stream.h"
#include "support/fake_file_input.h"
#include "support/temp_tree.h"

namespace quillon {
namespace {

using test::FakeFileInput;

TEST(TCRC, StoredFormNeverWaitsOnAFile) {
  rtl::RegisterClass(TCRC::StaticClass());
  test::TempTree dir;
  const std::string fifo = dir.Fifo("fifo");
  for (const std::string& name : {fifo, std::string("/dev/zero"), dir.Root()}) {
    TCRC crc(nullptr);
    try {
      rtl::ReadComponentText(crc, "object CRC1: TCRC\n  FileName = '" + name + "'\n  CRC = 7\nend\n");
      ADD_FAILURE() << name;
    } catch (const rtl::EConvertError& e) {
      EXPECT_NE(e.Message().find("'" + name + "' is not a regular file"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(crc.CRC(), 0u) << name;
  }

  TCRC crc(nullptr);
  std::thread writer([&] { std::ofstream(fifo) << "abc"; });
  crc.SetFileName(fifo);  // at run time a FIFO is read as the program asked
  writer.join();
  EXPECT_EQ(crc.CRC(), 0xCADBBE3Du);

  FakeFileInput input;  // the fake's /dev/ names are not regular files
  input.files["/dev/fake"] = "abc";
  TCRC faked(nullptr);
  faked.SetFileInput(&input);
  EXPECT_THROW(rtl::ReadComponentText(faked, "object CRC1: TCRC\n  FileName = '/dev/fake'\nend\n"),
               rtl::EConvertError);
  EXPECT_EQ(input.opened, 0);
  faked.SetFileName("/dev/fake");
  EXPECT_EQ(faked.CRC(), 0xCADBBE3Du);
}

}  // namespace
}  // namespace quillon
