// quillon crc: the CRC-32 of files, standard input and texts through TCRC, one line per input.
#include <cerrno>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "messages.h"
#include "name_escaping.h"
#include "quillon/crc.h"
#include "quillon/platform/worker_threads.h"
#include "quillon/rtl/exceptions.h"
#include "standard_streams.h"
#include "thread_option.h"

namespace quillon::cli {
namespace {

constexpr Option kOptions[] = {
    {"standard", "",
     "complement the register at the end: the standard CRC-32 of\n"
     "cksum -a crc32b, rhash, zip and zlib's crc32()"},
    {"init", "VALUE", "start value of the register (default 0xFFFFFFFF)"},
    {"decimal", "", "print the value in decimal (0 to 4294967295)"},
    {"text", "TEXT", "the CRC of TEXT's bytes"},
    kThreadsOption,
};

constexpr CommandSpec kSpec{
    .name = "crc",
    .synopsis = "[--standard] [--init VALUE] [--decimal] [--threads N] [--text TEXT]... [--] [FILE...]",
    .description =
        "Prints a CRC-32 for each file and text, in the order given: the value as 8 hexadecimal\n"
        "digits, two spaces, then the file's name or the text in double quotes. With no FILE and\n"
        "no --text, or for a FILE \"-\", reads standard input.\n"
        "\n"
        "Two values can be meant by \"the CRC-32\" of some bytes:\n"
        "  by default  the register of the CRC component, as the pack's programs store it: it\n"
        "              starts at VALUE and is not complemented at the end, so it is the\n"
        "              complement of the standard CRC-32 (\"abc\" gives cadbbe3d)\n"
        "  --standard  the standard CRC-32 that other tools print (\"abc\" gives 352441c2)\n"
        "\n"
        "VALUE is decimal, or hexadecimal after 0x. A name holding a newline, or a backslash where\n"
        "it is no path delimiter, is written as sha256sum writes it: with \\n and \\\\, and a\n"
        "backslash at the start of the line.\n",
    .options = kOptions,
    .notes = "Exit status: 0, or 1 when a file could not be read (it is reported and skipped).\n",
};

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

}  // namespace

int RunCrc(Args raw_args) {
  ParsedArgs args;
  if (const std::optional<int> done = ParseArgs(kSpec, raw_args, args)) return *done;
  uint32_t init = 0xFFFFFFFFu;
  if (const std::optional<std::string_view> value = args.Value("init"); value && !ParseValue(*value, init))
    return UsageError(kSpec, "invalid --init value '" + std::string(*value) + "'");
  const bool decimal = args.Has("decimal");
  unsigned threads = 0;
  if (const std::optional<int> done = ReadThreads(kSpec, args, threads)) return *done;
  std::vector<Input> inputs;
  for (const ParsedArgs::Item& item : args.Items()) {
    if (item.option == nullptr)
      inputs.push_back({false, std::string(item.value)});
    else if (item.option->name == "text")
      inputs.push_back({true, std::string(item.value)});
  }

  // No file and no text: standard input, as cksum and sha256sum read it.
  if (inputs.empty()) inputs.push_back({false, "-"});
  const bool standard = args.Has("standard");

  // Inputs are hashed side by side, each line printed as soon as every line before it is.
  struct Line {
    bool ready = false;
    std::optional<uint32_t> value;  // none when the input could not be read
    std::string error;
  };
  std::vector<Line> lines(inputs.size());
  std::mutex print_lock;
  size_t printed = 0;
  int status = 0;
  // Standard input is one stream: a second "-" reads what the first left (nothing), so
  // those inputs take their turns in the order given.
  std::vector<size_t> stdin_rank(inputs.size());
  size_t stdin_count = 0;
  for (size_t i = 0; i < inputs.size(); ++i)
    if (!inputs[i].isText && inputs[i].value == "-") stdin_rank[i] = stdin_count++;
  std::mutex stdin_lock;
  std::condition_variable stdin_turn;
  size_t stdin_done = 0;
  const auto compute = [&](const Input& input, Line& line) {
    // A fresh component for each input, so that a text equal to the previous one is
    // computed too.
    TCRC crc(nullptr);
    crc.SetInit(init);
    crc.SetThreads(threads);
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
        if (input.value == "-")
          ComputeStandardInput(crc);
        else
          crc.SetFileName(input.value);
      }
      line.value = standard ? ~crc.CRC() : crc.CRC();
    } catch (const rtl::Exception& e) {
      line.error = Lowered(e.Message());
    }
  };
  const auto print = [&](const Input& input, const Line& line) {
    if (!line.value) {
      Report(kSpec.name, "cannot read " +
                             (input.value == "-" ? std::string("standard input") : Quoted(input.value)) +
                             ": " + line.error);
      status = 1;
      return;
    }
    bool escaped = false;
    const std::string shown = input.isText ? TextQuoted(input.value) : ChecksumEscaped(input.value, escaped);
    std::printf(decimal ? "%s%" PRIu32 "  %s\n" : "%s%08" PRIx32 "  %s\n", escaped ? "\\" : "", *line.value,
                shown.c_str());
  };
  platform::ForEachOnWorkers(inputs.size(), threads != 0 ? threads : platform::UsableProcessorCount(),
                             [&](uint64_t index, unsigned) {
                               Line line;
                               if (!inputs[index].isText && inputs[index].value == "-") {
                                 std::unique_lock<std::mutex> turn(stdin_lock);
                                 stdin_turn.wait(turn, [&] { return stdin_done == stdin_rank[index]; });
                                 compute(inputs[index], line);
                                 ++stdin_done;
                                 stdin_turn.notify_all();
                               } else {
                                 compute(inputs[index], line);
                               }
                               const std::lock_guard<std::mutex> hold(print_lock);
                               lines[index] = std::move(line);
                               lines[index].ready = true;
                               for (; printed < lines.size() && lines[printed].ready; ++printed)
                                 print(inputs[printed], lines[printed]);
                             });
  return status;
}

}  // namespace quillon::cli
