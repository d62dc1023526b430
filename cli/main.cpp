// quillon: a thin command-line front end over the pack's components.
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

constexpr const char* kUsage =
    "usage: quillon COMMAND [ARGS...]\n"
    "\n"
    "commands:\n"
    "  find      list the files of a tree that match a mask\n"
    "  crc       print the CRC-32 of files or of a text\n"
    "  props     print the properties of one file\n"
    "  copy, move, delete, rename\n"
    "            shell-style file operations\n"
    "  autorun   show where an application is registered to start automatically\n"
    "\n"
    "'quillon COMMAND --help' explains a command.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon::cli;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string_view command = argv[1];
  const std::vector<std::string_view> rest(argv + 2, argv + argc);
  const Args args(rest);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "find") return RunFind(args);
  if (command == "crc") return RunCrc(args);
  if (command == "props") return RunProps(args);
  if (command == "copy" || command == "move" || command == "delete" || command == "rename")
    return RunFileOperation(command, args);
  if (command == "autorun") return RunAutorun(args);
  std::fprintf(stderr, "quillon: unknown command '%.*s' (try 'quillon --help')\n",
               static_cast<int>(command.size()), command.data());
  return 2;
}
