// quillon: a thin command-line front end over the pack's components.
//
// main.cpp        the table of commands, --help and --version of the tool
// option_parser.* the one option parser; each command declares its options in a table
// messages.*      the one style of message and the checked end of standard output
// output_buffer.* large outputs written with few system calls
// cmd_*.cpp       one command each; <system>/cmd_*.cpp those that speak of the system's own
//                 places (the trash, the drives, the auto-start registrations, packages)
// console.h       terminals and Ctrl-C, one source per system (<system>/console.cpp)
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "messages.h"
#include "standard_streams.h"

namespace {

using namespace quillon::cli;

struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(Args);
};

constexpr Command kCommands[] = {
    {"find", "list the files of a tree that match a mask", RunFind},
    {"crc", "print the CRC-32 of files, of standard input or of a text", RunCrc},
    {"props", "print the properties of one file", RunProps},
    {"copy", "copy files and folders into a folder", RunCopy},
    {"move", "move files and folders into a folder", RunMove},
    {"delete", "delete files and folders, for good or into the trash", RunDelete},
    {"rename", "give a file or folder a new name", RunRename},
    {"trash", "list, restore or empty the trash", RunTrash},
    {"autorun", "register a program to start automatically, or show where one is", RunAutorun},
    {"drives", "list the machine's drives as the drive pickers show them", RunDrives},
    {"package-info", "show what a package file carries: units, version, resources", RunPackageInfo},
};

std::string ToolHelp() {
  std::string text =
      "usage: quillon COMMAND [ARGS...]\n"
      "       quillon --help | --version\n"
      "\n"
      "commands:\n";
  size_t width = 0;
  for (const Command& command : kCommands) width = std::max(width, command.name.size());
  for (const Command& command : kCommands) {
    std::string line = "  " + std::string(command.name);
    line.resize(width + 4, ' ');
    text += line + std::string(command.summary) + "\n";
  }
  text += "\n'quillon COMMAND --help' explains a command.\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareStandardStreams();
  const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
  const std::vector<std::string_view> words(arguments.begin() + std::min<size_t>(arguments.size(), 1),
                                            arguments.end());
  if (words.empty()) {
    Report("", "a COMMAND is needed (try 'quillon --help')");
    return 2;
  }
  const std::string_view name = words[0];
  const Args args(words.data() + 1, words.size() - 1);
  if (name == "--help" || name == "-h" || name == "help") {
    const std::string help = ToolHelp();
    std::fwrite(help.data(), 1, help.size(), stdout);
    return FinishOutput("", 0);
  }
  if (name == "--version") {
    std::fputs("quillon " QUILLON_VERSION "\n", stdout);
    return FinishOutput("", 0);
  }
  for (const Command& command : kCommands)
    if (command.name == name) return FinishOutput(command.name, command.run(args));
  Report("", "unknown command '" + std::string(name) + "' (try 'quillon --help')");
  return 2;
}
