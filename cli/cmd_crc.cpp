// quillon crc: the CRC-32 of files and texts through TCRC, one line per input.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "quillon/crc.h"
#include "quillon/rtl/exceptions.h"

namespace quillon::cli {
namespace {

constexpr const char* kCrcUsage =
    "usage: quillon crc [--init VALUE] [--decimal] [--text TEXT]... [--] [FILE...]\n"
    "\n"
    "Prints the CRC-32 register of each file and text, in the order given: the value as\n"
    "8 hexadecimal digits, two spaces, then the file's name or the text in quotes. The\n"
    "register starts at VALUE (decimal, or hexadecimal after 0x; default 0xFFFFFFFF) and\n"
    "is not complemented at the end, so the default gives the complement of the usual\n"
    "CRC-32. A file that cannot be read is reported and skipped; the exit code is then 1.\n"
    "\n"
    "  --init VALUE   start value of the register\n"
    "  --decimal      print the value in decimal (0 to 4294967295)\n"
    "  --text TEXT    the CRC of TEXT's bytes\n";

struct Input {
  bool isText;
  std::string value;
};

// Parses a decimal or 0x-hexadecimal 32-bit value; false when it is not one.
bool ParseValue(std::string_view text, uint32_t& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quillon: crc: %s\n%s", message.c_str(), kCrcUsage);
  return 2;
}

// Takes the value of option `name` from `--name=VALUE` or from the next argument.
bool OptionValue(Args args, size_t& i, std::string_view name, std::string& value) {
  const std::string_view arg = args[i];
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  if (arg != name) return false;
  if (i + 1 >= args.size()) throw std::string(name) + " needs a value";
  value = std::string(args[++i]);
  return true;
}

}  // namespace

int RunCrc(Args args) {
  uint32_t init = 0xFFFFFFFFu;
  bool decimal = false;
  std::vector<Input> inputs;
  try {
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      std::string value;
      if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
        inputs.push_back({false, std::string(arg)});
      } else if (arg == "--") {
        options = false;
      } else if (arg == "--help" || arg == "-h") {
        std::fputs(kCrcUsage, stdout);
        return 0;
      } else if (arg == "--decimal") {
        decimal = true;
      } else if (OptionValue(args, i, "--init", value)) {
        if (!ParseValue(value, init)) return UsageError("invalid --init value '" + value + "'");
      } else if (OptionValue(args, i, "--text", value)) {
        inputs.push_back({true, value});
      } else {
        return UsageError("unknown option '" + std::string(arg) + "'");
      }
    }
  } catch (const std::string& message) {
    return UsageError(message);
  }
  if (inputs.empty()) return UsageError("no file and no --text given");

  int status = 0;
  for (const Input& input : inputs) {
    // A fresh component for each input, so that a text equal to the previous one is
    // computed too.
    TCRC crc(nullptr);
    crc.SetInit(init);
    try {
      if (input.isText) {
        // The component skips a text equal to the one it holds, the empty text of a new
        // one too; a run over no bytes gives the start value, so begin there.
        crc.SetCRC(crc.InitValue());
        crc.SetString(input.value);
      } else if (input.value.empty()) {
        // An empty name would only clear FileName; as a file it names nothing.
        throw rtl::EInOutError::FromErrno(ENOENT);
      } else {
        crc.SetFileName(input.value);
      }
    } catch (const rtl::Exception& e) {
      std::fflush(stdout);
      std::fprintf(stderr, "quillon: %s: %s\n", input.value.c_str(), e.Message().c_str());
      status = 1;
      continue;
    }
    if (decimal)
      std::printf("%" PRIu32, crc.CRC());
    else
      std::printf("%08" PRIx32, crc.CRC());
    if (input.isText)
      std::printf("  \"%s\"\n", input.value.c_str());
    else
      std::printf("  %s\n", input.value.c_str());
  }
  return std::fflush(stdout) == 0 ? status : 1;
}

}  // namespace quillon::cli
