// The Linux store in temporary folders: desktop entries and systemd units as values.
#include "quillon/platform/linux_registry_store.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "quillon/platform/file_system_calls.h"
#include "quillon/platform/registry.h"
#include "support/scoped_env.h"
#include "support/temp_tree.h"
#include "temporary_names.h"

namespace quillon::platform {
namespace {

namespace fs = std::filesystem;

// Values under this key become desktop entries, and those under the next one systemd units. In
// both, the hive chooses between the user's folder and the machine's.
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kServices = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison rather than an exception.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before the test goes on to read it.
  std::ofstream(path) << text;
}

// Points a store at four folders inside a temporary tree and replaces the program check with one
// that accepts everything. The four folders are not made beforehand, so the first write to each
// has to create it.
class LinuxStoreTest : public ::testing::Test {
 protected:
  LinuxStoreTest() {
    store_.emplace(LinuxRegistryFolders{.UserAutostart = root_ / "config/autostart",
                                        .MachineAutostart = root_ / "xdg/autostart",
                                        .UserUnits = root_ / "config/systemd/user",
                                        .MachineUnits = root_ / "etc/systemd/system"},
                   AnyProgram);
  }

  // The programs these tests register are made up; the check of real ones is tested apart.
  static std::optional<std::string> AnyProgram(const std::string&) { return std::nullopt; }

  LinuxRegistryStore& store() { return *store_; }
  // Every file below the temporary folder, relative to it, symbolic links included.
  std::vector<std::string> Files() const {
    // Folders are left out, so an empty list means that no file or link remains, even if the
    // folders the store made are still there. The test for a symbolic link is separate because
    // is_directory follows links, and a link to a folder would otherwise be missed.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (!e.is_directory() || e.is_symlink()) files.push_back(e.path().lexically_relative(root_).string());
    // Directory iteration has no fixed order, so the list is sorted to be comparable with a
    // literal one.
    std::sort(files.begin(), files.end());
    return files;
  }

  // The order of these members matters: root_ is initialised from tree_, and on destruction the
  // store goes before the folder it works in.
  test::TempTree tree_;
  fs::path root_ = tree_.Root();
  std::optional<LinuxRegistryStore> store_;
};

struct Place {
  HKEY root;
  const char* key;
  // A desktop entry is one file. A service is two: the unit itself and the link in a ".wants"
  // folder that makes it start.
  std::vector<std::string> files;  // what a value named "My App" is made of
};

TEST_F(LinuxStoreTest, EachKindWritesReadsAndDeletes) {
  // The unit names carry the space of "My App" as \x20, systemd's own escape, while a desktop
  // entry keeps the space in its file name.
  const Place places[] = {
      {HKEY_CURRENT_USER, kRun, {"config/autostart/My App.desktop"}},
      {HKEY_LOCAL_MACHINE, kRun, {"xdg/autostart/My App.desktop"}},
      {HKEY_CURRENT_USER,
       kServices,
       {"config/systemd/user/My\\x20App.service",
        "config/systemd/user/default.target.wants/My\\x20App.service"}},
      {HKEY_LOCAL_MACHINE,
       kServices,
       {"etc/systemd/system/multi-user.target.wants/My\\x20App.service",
        "etc/systemd/system/My\\x20App.service"}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.files.front());
    EXPECT_EQ(store().ReadValue(p.root, p.key, "My App"), std::nullopt);
    store().WriteString(p.root, p.key, "My App", "/opt/app/bin/app");
    std::vector<std::string> expected = p.files;
    // The lists are not all in byte order: in the last one the link comes first, yet "My" sorts
    // before "multi-user", so the expected list needs the same sorting as Files().
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected);  // no temporary file is left behind
    EXPECT_EQ(store().ReadValue(p.root, p.key, "My App"),
              (TRegValue{TRegDataType::rdString, "/opt/app/bin/app"}));
    EXPECT_TRUE(store().DeleteValue(p.root, p.key, "My App"));
    // The second delete finds nothing and says so with false, not with an exception.
    EXPECT_FALSE(store().DeleteValue(p.root, p.key, "My App"));
    EXPECT_EQ(store().ReadValue(p.root, p.key, "My App"), std::nullopt);
    // For a service this also shows that the link in the ".wants" folder went with the unit and
    // was not left dangling.
    EXPECT_EQ(Files(), std::vector<std::string>());
  }
}

TEST_F(LinuxStoreTest, FilesHoldWhatTheDesktopAndSystemdRead) {
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/opt/My App/100%/a\\b");
  // Two layers of escaping meet here. Inside the quotes a backslash is written as two, and the
  // entry's string format doubles each of those, so the one backslash of a\b becomes four in the
  // file. A percent sign is doubled because a single one would start a field code.
  EXPECT_EQ(ReadFile(root_ / "config/autostart/App.desktop"),
            "[Desktop Entry]\nType=Application\nName=App\nExec=\"/opt/My App/100%%/a\\\\\\\\b\"\n");
  store().WriteString(HKEY_CURRENT_USER, kRun, "Plain", "/usr/bin/app");
  // A path without special characters is written without quotes.
  EXPECT_EQ(ReadFile(root_ / "config/autostart/Plain.desktop"),
            "[Desktop Entry]\nType=Application\nName=Plain\nExec=/usr/bin/app\n");

  // systemd takes "$" in the program's path as it stands; it expands variables only in arguments.
  store().WriteString(HKEY_LOCAL_MACHINE, kServices, "App", "/opt/My App/100%/$x");
  // The percent sign is doubled here as well, since systemd expands specifiers that begin with
  // one.
  EXPECT_EQ(ReadFile(root_ / "etc/systemd/system/App.service"),
            "[Unit]\nDescription=App\n\n[Service]\nExecStart=\"/opt/My App/100%%/$x\"\n\n"
            "[Install]\nWantedBy=multi-user.target\n");
  // The link is relative to the folder it lies in, so it leads one level up to the unit wherever
  // the tree is placed.
  EXPECT_EQ(fs::read_symlink(root_ / "etc/systemd/system/multi-user.target.wants/App.service"),
            "../App.service");
  // Comparing under the full mask demands exactly mode 0644: a unit readable by its owner alone
  // would fail here, and so would one that its group may write.
  EXPECT_EQ(fs::status(root_ / "etc/systemd/system/App.service").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(LinuxStoreTest, ACommandLineWithArgumentsIsWrittenAsEachPeerReadsIt) {
  // Unescaped, the last argument is say "hi" with its inner quotes. A value that begins with a
  // quote is a command line with arguments, while one that begins with a bare path is taken whole
  // as the program, spaces included.
  const std::string line = "\"/opt/My App/app\" --tray \"two words\" 100% $HOME \"say \\\"hi\\\"\"";
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", line);
  // Only arguments that need quotes get them here. $HOME is quoted and its dollar escaped, with
  // the backslash doubled by the string format, so that it stays plain text as it was in the
  // value.
  EXPECT_EQ(ReadFile(root_ / "config/autostart/App.desktop"),
            "[Desktop Entry]\nType=Application\nName=App\n"
            "Exec=\"/opt/My App/app\" --tray \"two words\" 100%% \"\\\\$HOME\" \"say \\\\\"hi\\\\\"\"\n");
  store().WriteString(HKEY_LOCAL_MACHINE, kServices, "App", line);
  // In a unit each argument is quoted, and a literal dollar is written as two, because systemd
  // would replace $HOME with the variable's value.
  EXPECT_EQ(ReadFile(root_ / "etc/systemd/system/App.service"),
            "[Unit]\nDescription=App\n\n[Service]\nExecStart=\"/opt/My App/app\" \"--tray\" \"two words\" "
            "\"100%%\" "
            "\"$$HOME\" \"say \\\"hi\\\"\"\n\n[Install]\nWantedBy=multi-user.target\n");
  // The two files quote differently, yet both must read back as the very line written: "--tray"
  // has quotes in the unit and none in the value.
  for (const auto& [root, key] :
       {std::pair{HKEY_CURRENT_USER, kRun}, std::pair{HKEY_LOCAL_MACHINE, kServices}})
    EXPECT_EQ(store().ReadValue(root, key, "App"), (TRegValue{TRegDataType::rdString, line}));
}

TEST_F(LinuxStoreTest, AwkwardPathsReadBackUnchanged) {
  // Both formats take these; desktop entries also take what systemd refuses (below).
  const std::string both[] = {
      "/opt/My App/bin/app", "/100%/x%%y%",  "/a$HOME/${b}",      "/a`b`",    "/é/ü/✓",
      "/a;b|c&d>e<f",        "/~x/#y/(z)*?", "/ lead and trail ", "/a=b:c@d!"};
  // Quotes, backslashes, an apostrophe and control characters such as tab and newline: the desktop
  // entry can escape them all, so they must survive the round trip there.
  const std::string desktop_only[] = {"/a\"b", "/a\\b", "/a\\\\b\\", "/it's", "/tab\there", "/new\nline\r"};
  for (const char* key : {kRun, kServices}) {
    for (const auto& list :
         {std::span<const std::string>(both), std::span<const std::string>(desktop_only)}) {
      for (const std::string& path : list) {
        SCOPED_TRACE(std::string(key) + " " + path);
        // The list is recognised by its address, as a span's data() is the start of the array it
        // was made from.
        if (key == kServices && list.data() == desktop_only) {
          // systemd refuses to start such a path however it is quoted, so the write fails.
          EXPECT_THROW(store().WriteString(HKEY_LOCAL_MACHINE, key, "Refused", path), ERegistryException);
          // The refusal has to come before anything is written, so no unit may exist under this
          // name.
          EXPECT_FALSE(fs::exists(root_ / "etc/systemd/system/Refused.service"));
          continue;
        }
        store().WriteString(HKEY_LOCAL_MACHINE, key, "App", path);
        const std::optional<TRegValue> value = store().ReadValue(HKEY_LOCAL_MACHINE, key, "App");
        ASSERT_TRUE(value);
        EXPECT_EQ(value->Data, path);
      }
    }
  }
  EXPECT_THROW(store().WriteString(HKEY_LOCAL_MACHINE, kServices, "App", "/bad\xff\xfe"), ERegistryException);
}

// What neither systemd nor the desktop would ever start is refused, in every hive and key, rather than
// written, reported as done and read back as registered.
TEST_F(LinuxStoreTest, ProgramsThatCouldNeverStartAreRefused) {
  struct Case {
    std::string name;
    std::string program;
    const char* why;
  };
  // The messages are matched in part, so each text names just the rule that was broken. Arguments
  // are counted after the program: in the row with "-c", that is argument 1 and the bad byte is
  // argument 2. The path built with PATH_MAX is one character longer than PATH_MAX, as the slash
  // comes on top.
  const Case cases[] = {
      {"App", "bin/app", "the program's path is not absolute"},
      {"App", "app", "the program's path is not absolute"},
      {"App", "", "no program to start"},
      {"App", "./app", "the program's path is not absolute"},
      {"App", "/opt/app/", "the program's path names a folder"},
      {"App",
       "/opt/\xff\xfe"
       "app",
       "bytes that are not UTF-8"},
      {"App",
       "/opt/\xc0\xaf"
       "app",
       "bytes that are not UTF-8"},  // an overlong "/"
      {"App", "/opt/\x01app", "control characters"},
      {"App", "/" + std::string(PATH_MAX, 'a'), "longer than the system takes"},
      {"App", "\"/bin/sh\" -c \xff", "argument 2 holds bytes that are not UTF-8"},
      {"B\xff"
       "ad",
       "/bin/sh", "the value name is not UTF-8"},
      {"a\x01b", "/bin/sh", "the value name holds control characters"},
  };
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const char* key : {kRun, kServices}) {
      for (const Case& c : cases) {
        // The trace is cut to 40 bytes so that the row with the overlong path does not flood the
        // output.
        SCOPED_TRACE(std::string(key) + " " + c.program.substr(0, 40));
        try {
          store().WriteString(root, key, c.name, c.program);
          // Reached only when the write did not throw, which is the failure this test looks for.
          ADD_FAILURE() << "written";
        } catch (const ERegistryException& e) {
          EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
        // Checked after every case, so a refused write that left a file, a link or a temporary is
        // pinned to the row that caused it.
        EXPECT_EQ(Files(), std::vector<std::string>());
      }
    }
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// systemd starts the desktop's entries as units named after them, and skips hidden files.
TEST_F(LinuxStoreTest, EntriesSystemdWouldSkipAreRefused) {
  // The length that counts is that of the escaped name. The repeated character has three bytes,
  // each written as four characters, so 20 of them make 240, above the 233 that still pass, and 19
  // make 228. A dot matters only at the front, which is why "a.hidden" is written.
  const struct {
    std::string name;
    const char* why;  // nullptr: written
  } cases[] = {
      {".hidden", "begins with a dot"},
      {std::string(234, 'a'), "too long for the unit systemd makes"},
      {Repeated("\xe6\x97\xa5", 20), "too long for the unit systemd makes"},  // each byte as \xNN
      {std::string(233, 'a'), nullptr},
      {Repeated("\xe6\x97\xa5", 19), nullptr},
      {"a.hidden", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    try {
      store().WriteString(HKEY_CURRENT_USER, kRun, c.name, "/bin/a");
      // Reached only after a write that succeeded, so the row must be one of those without a
      // reason.
      EXPECT_EQ(c.why, nullptr) << "written";
    } catch (const ERegistryException& e) {
      // This must stop the test at once: the next line would otherwise search the message for a
      // null pointer.
      ASSERT_NE(c.why, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
  // Only the three accepted names left a file. Their order is by byte: "." comes before "a", and
  // the first byte of the repeated character, 0xe6, comes after both.
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"config/autostart/a.hidden.desktop",
                                      "config/autostart/" + std::string(233, 'a') + ".desktop",
                                      "config/autostart/" + Repeated("\xe6\x97\xa5", 19) + ".desktop"}));
}

// What the store writes is what systemd and the desktop's own checkers accept, for every path that
// both formats can carry (the programs are made, since systemd checks that they exist).
TEST_F(LinuxStoreTest, WrittenFilesPassSystemdsAndTheDesktopsChecks) {
  // The shell returns 0 only if the tool can be run. One of the two is enough for the test to go
  // on, and each half below runs only with its own tool.
  const bool systemd = std::system("systemd-analyze --version >/dev/null 2>&1") == 0;
  const bool desktop = std::system("desktop-file-validate --help >/dev/null 2>&1") == 0;
  if (!systemd && !desktop) GTEST_SKIP() << "neither systemd-analyze nor desktop-file-validate is installed";
  const std::string programs[] = {"bin/app", "My App/bin/app", "100%/x%%y%",  "a$HOME/${b}",      "a`b`",
                                  "é/ü/✓",   "a;b|c&d>e<f",    "~x/#y/(z)*?", " lead and trail ", "a=b:c@d!"};
  for (const std::string& relative : programs) {
    const std::string program = tree_.Path("programs/" + relative);
    SCOPED_TRACE(program);
    fs::create_directories(fs::path(program).parent_path());
    // The mode makes the script executable, so that the unit is judged on how its path is written
    // and not on a program that cannot be started.
    tree_.WriteFile("programs/" + relative, "#!/bin/sh\n", 0755);
    const std::string name = "My App";
    if (systemd) {
      store().WriteString(HKEY_LOCAL_MACHINE, kServices, name, program);
      const std::string unit = *store().ValuePath(HKEY_LOCAL_MACHINE, kServices, name);
      // The single quotes keep the shell from changing the backslash in "My\x20App.service". The
      // name is the same for every program, so each round replaces the unit of the one before.
      EXPECT_EQ(std::system(("systemd-analyze verify '" + unit + "' >/dev/null 2>&1").c_str()), 0)
          << ReadFile(unit);
    }
    if (desktop) {
      store().WriteString(HKEY_LOCAL_MACHINE, kRun, name, program);
      const std::string entry = *store().ValuePath(HKEY_LOCAL_MACHINE, kRun, name);
      EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "' >/dev/null 2>&1").c_str()), 0)
          << ReadFile(entry);
    }
  }
}

TEST_F(LinuxStoreTest, EntriesTheDesktopSkipsReadAsNoValue) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<TRegValue> expected;
  };
  // Stands for an entry that exists but gives no command: it is reported as a value of unknown
  // type, apart from a disabled entry, which reads as no value at all.
  const TRegValue other{TRegDataType::rdUnknown, ""};
  // "arguments" shows how loosely the format is read: a comment and a translated name are passed
  // over, spaces around "=" and at the end are dropped, and %U stays as text. In "other-group"
  // both Exec and Hidden stand outside the main group, so neither counts. "binary" gives its
  // length because the text begins with a null byte.
  const Case cases[] = {
      {"hidden", "[Desktop Entry]\nExec=/bin/a\nHidden=true\n", std::nullopt},
      {"disabled", "[Desktop Entry]\nExec=/bin/a\nX-GNOME-Autostart-enabled=false\n", std::nullopt},
      {"hidden-no-exec", "[Desktop Entry]\nHidden=true\n", std::nullopt},
      {"disabled-0", "[Desktop Entry]\nExec=/bin/a\nHidden=false\nX-GNOME-Autostart-enabled=0\n",
       std::nullopt},
      {"shown", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\nExec=/bin/a\n",
       TRegValue{TRegDataType::rdString, "/bin/a"}},
      {"arguments", "# comment\n[Desktop Entry]\nName[de]=A\nExec = \"/opt/a b/x\" --start %U \n",
       TRegValue{TRegDataType::rdString, "\"/opt/a b/x\" --start %U"}},  // the whole command line
      {"other-group", "[Desktop Entry]\nName=a\n[Desktop Action x]\nExec=/bin/a\nHidden=true\n", other},
      {"no-exec", "[Desktop Entry]\nType=Application\nName=a\n", other},
      {"empty-exec", "[Desktop Entry]\nExec=\n", other},
      {"open-quote", "[Desktop Entry]\nExec=\"/bin/a\n", other},
      {"binary", std::string("\0\xff\n[", 4), other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(root_ / "config/autostart" / (std::string(c.name) + ".desktop"), c.text);
    EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, kRun, c.name), c.expected);
    // What reads as no value is somebody's choice not to start it: deleting leaves it.
    EXPECT_EQ(store().DeleteValue(HKEY_CURRENT_USER, kRun, c.name), c.expected.has_value());
    // The file must still be there exactly when the read gave no value; an entry of unknown type
    // is deleted like any other value.
    EXPECT_EQ(fs::exists(root_ / "config/autostart" / (std::string(c.name) + ".desktop")), !c.expected);
  }
  TRegistry reg(store());
  ASSERT_TRUE(reg.OpenKey(std::string("\\") + kRun, false));
  // The loop has deleted this file, so it is made again, now without a command.
  WriteFile(root_ / "config/autostart/no-exec.desktop", "[Desktop Entry]\n");
  // Through TRegistry a value of unknown type is an error, so a caller cannot mistake it for an
  // empty string.
  EXPECT_THROW(reg.ReadString("no-exec"), ERegistryException);
}

TEST_F(LinuxStoreTest, FilesThatAreNotEntriesAreValuesOfAnotherType) {
  fs::create_directories(root_ / "config/autostart/folder.desktop");
  // A plain open of a FIFO for reading waits for a writer. There is none here, so a store that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((root_ / "config/autostart/fifo.desktop").c_str(), 0600), 0);  // must not block
  // The entry would be valid but for 2 MiB of filler after its Exec line, so its size alone makes
  // it a value of unknown type.
  WriteFile(root_ / "config/autostart/huge.desktop",
            "[Desktop Entry]\nExec=/bin/a\n" + std::string(2 << 20, '#'));
  for (const char* name : {"folder", "fifo", "huge"})
    EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, kRun, name), (TRegValue{TRegDataType::rdUnknown, ""}))
        << name;
  // A link to an entry elsewhere is the entry.
  WriteFile(root_ / "apps/real.desktop", "[Desktop Entry]\nExec=/bin/real\n");
  // The store has to follow links here: the link's target lies outside the autostart folder, and
  // its Exec line is what must be read.
  fs::create_symlink(root_ / "apps/real.desktop", root_ / "config/autostart/link.desktop");
  EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, kRun, "link"),
            (TRegValue{TRegDataType::rdString, "/bin/real"}));
}

TEST_F(LinuxStoreTest, UnitsThatDoNotStartReadAsNoValue) {
  const fs::path units = root_ / "etc/systemd/system";
  const fs::path wants = units / "multi-user.target.wants";
  // This unit is well formed but no link in the ".wants" folder names it, so nothing starts it and
  // it reads as no value.
  WriteFile(units / "disabled.service", "[Service]\nExecStart=/bin/a\n");
  // An empty ExecStart= clears the commands before it, so the next one is the first that counts.
  // Reading it drops the "-" and "@" prefixes and turns the single quotes into double ones, which
  // gives "/opt/a b" a; the third command is not reported.
  WriteFile(units / "prefixed.service",
            "[Service]\nExecStart=\nExecStart=-@'/opt/a b' a\nExecStart=/bin/2\n");
  // ExecStart belongs to the [Service] group, so the one under [Install] is ignored and the unit
  // has no command.
  WriteFile(units / "noexec.service", "[Service]\nType=oneshot\n[Install]\nExecStart=/bin/a\n");
  fs::create_directories(wants);
  // A unit linked to /dev/null is masked. It is also linked from the ".wants" folder below, so
  // this shows that the mask wins over being enabled.
  fs::create_symlink("/dev/null", units / "masked.service");
  for (const char* n : {"prefixed", "noexec", "masked"})
    fs::create_symlink(std::string("../") + n + ".service", wants / (std::string(n) + ".service"));

  EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, "disabled"), std::nullopt);
  EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, "masked"), std::nullopt);
  EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, "prefixed"),
            (TRegValue{TRegDataType::rdString, "\"/opt/a b\" a"}));
  EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, "noexec"),
            (TRegValue{TRegDataType::rdUnknown, ""}));
  // As with a disabled desktop entry, there is no value to delete, and the unit's file must stay
  // as it is.
  EXPECT_FALSE(store().DeleteValue(HKEY_LOCAL_MACHINE, kServices, "disabled"));
  EXPECT_TRUE(fs::exists(units / "disabled.service"));
  // Writing replaces the disabled unit and enables it.
  store().WriteString(HKEY_LOCAL_MACHINE, kServices, "disabled", "/bin/b");
  EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, "disabled"),
            (TRegValue{TRegDataType::rdString, "/bin/b"}));
}

TEST_F(LinuxStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // This lies one level above the autostart folder, just where "../x" would lead, so a name that
  // got through would read, replace or delete a real file.
  WriteFile(root_ / "config/x.desktop", "[Desktop Entry]\nExec=/bin/x\n");
  // The last name holds a null byte and needs its length given. Passed on as a C string it would
  // be cut to "a", another value's name.
  const std::string names[] = {
      "", ".", "..", "../x", "a/b", "/etc/passwd", "a\nb", "a\rb", std::string("a\0b", 3)};
  for (const char* key : {kRun, kServices}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_THROW(store().ReadValue(HKEY_CURRENT_USER, key, name), ERegistryException);
      EXPECT_THROW(store().WriteString(HKEY_CURRENT_USER, key, name, "/bin/a"), ERegistryException);
      EXPECT_THROW(store().DeleteValue(HKEY_CURRENT_USER, key, name), ERegistryException);
    }
  }
  // Neither a changed set of files nor a new one anywhere in the tree is allowed after all those
  // calls.
  EXPECT_EQ(Files(), std::vector<std::string>{"config/x.desktop"});
  // Names that are merely odd stay in their folder.
  for (const char* name : {"...", ".hidden", "a\\b", "-x", "ü x@y"}) {
    // ".hidden" is accepted here though it is refused as a desktop entry: in a unit's file name
    // the leading dot is escaped, so the file is not a hidden one.
    store().WriteString(HKEY_LOCAL_MACHINE, kServices, name, "/bin/a");
    EXPECT_EQ(store().ReadValue(HKEY_LOCAL_MACHINE, kServices, name),
              (TRegValue{TRegDataType::rdString, "/bin/a"}));
  }
  EXPECT_TRUE(fs::exists(root_ / "etc/systemd/system/\\x2ehidden.service"));
  // The escape works on bytes, not characters: ü is the two bytes c3 and bc, the space is 20 and
  // the @ is 40.
  EXPECT_TRUE(fs::exists(root_ / "etc/systemd/system/\\xc3\\xbc\\x20x\\x40y.service"));
}

TEST_F(LinuxStoreTest, OnlyTheAutoStartKeysHoldValues) {
  // Besides the two keys that hold values, each key on the way to them exists, so a caller can
  // open the path step by step. Letter case makes no difference.
  for (const char* key :
       {"", "Software", "SOFTWARE\\microsoft\\Windows", "Software\\Microsoft\\Windows\\CurrentVersion",
        "software\\microsoft\\windows\\currentversion\\RUN", kServices})
    EXPECT_TRUE(store().KeyExists(HKEY_LOCAL_MACHINE, key)) << key;
  // "Soft" begins like "Software" but is not a whole part of the path, so comparing mere prefixes
  // would wrongly accept it. Keys beside or below the two known ones do not exist either.
  for (const char* key :
       {"Soft", "Software\\Classes", "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
        "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Sub"})
    EXPECT_FALSE(store().KeyExists(HKEY_LOCAL_MACHINE, key)) << key;
  EXPECT_FALSE(store().CreateKey(HKEY_CURRENT_USER, "Software\\Quillon"));
  // A key that exists only as a step on the way refuses a write with an exception, while reading
  // or deleting there just finds nothing.
  EXPECT_THROW(store().WriteString(HKEY_CURRENT_USER, "Software", "App", "/bin/a"), ERegistryException);
  EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, "Software", "App"), std::nullopt);
  EXPECT_FALSE(store().DeleteValue(HKEY_CURRENT_USER, "Software", "App"));
}

TEST_F(LinuxStoreTest, FailedWriteKeepsTheOldEntry) {
  // Root is not held back by the folder's mode, so the write below would succeed and the test
  // would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
  // Without write permission on the folder no temporary can be made in it and no entry removed, so
  // both calls have to fail before they touch the old file.
  fs::permissions(root_ / "config/autostart", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/new"), ERegistryException);
  EXPECT_THROW(store().DeleteValue(HKEY_CURRENT_USER, kRun, "App"), ERegistryException);
  EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, kRun, "App"),
            (TRegValue{TRegDataType::rdString, "/bin/old"}));
}

TEST_F(LinuxStoreTest, ReplacingAnEntryLeavesNoTemporaryFile) {
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/new");
  EXPECT_EQ(store().ReadValue(HKEY_CURRENT_USER, kRun, "App"),
            (TRegValue{TRegDataType::rdString, "/bin/new"}));
  EXPECT_EQ(Files(), std::vector<std::string>{"config/autostart/App.desktop"});
  // A name too long for a file fails cleanly.
  EXPECT_THROW(store().WriteString(HKEY_CURRENT_USER, kRun, std::string(300, 'a'), "/bin/a"),
               ERegistryException);
  // The failed write must leave neither a temporary nor any change to the list.
  EXPECT_EQ(Files(), std::vector<std::string>{"config/autostart/App.desktop"});
}

TEST_F(LinuxStoreTest, AWriteClearsTheTemporariesOfWritersThatEndedAndKeepsThoseOfALiveOne) {
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
  // The child exits at once and is waited for, which frees its id: a temporary carrying that id
  // belongs to a writer that has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // Left by a writer killed part way, and by one still at work (this process, with its own
  // start time).
  const std::string ended = ".App.desktop.~qop-" + std::to_string(child) + "-1-1";
  tree_.WriteFile("config/autostart/" + ended, "half");
  std::uint64_t start = 0;
  // The true start time is needed: with another one, this process would count as a later owner of
  // the id and its temporary would be cleared.
  ASSERT_TRUE(ProcessStartTime(::getpid(), start));
  const std::string mine =
      ".App.desktop.~qop-" + std::to_string(::getpid()) + "-" + std::to_string(start) + "-9";
  tree_.WriteFile("config/autostart/" + mine, "in progress");
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/new");
  EXPECT_EQ(Files(), (std::vector<std::string>{"config/autostart/" + mine, "config/autostart/App.desktop"}));
}

// Kills the process at the `n`th call of the kind named (counted from 1).
class KillingCalls : public FileSystemCalls {
 public:
  // These are the steps of a write at which a test can stop the process; other calls go straight
  // to the base class.
  enum class At { kWrite, kFsync, kLink, kRename };
  KillingCalls(At at, int n) : at_(at), n_(n) {}
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    // Counting comes before the real call, so the step at which the process is killed never takes
    // place. The other overrides keep the same order.
    Count(At::kWrite);
    return FileSystemCalls::Write(fd, buffer, count);
  }
  int Fsync(int fd) override {
    Count(At::kFsync);
    return FileSystemCalls::Fsync(fd);
  }
  int LinkAt(int old_dir, const char* old_path, int new_dir, const char* new_path, int flags) override {
    Count(At::kLink);
    return FileSystemCalls::LinkAt(old_dir, old_path, new_dir, new_path, flags);
  }
  int RenameAt(int old_dir, const char* old_path, int new_dir, const char* new_path,
               unsigned flags) override {
    Count(At::kRename);
    return FileSystemCalls::RenameAt(old_dir, old_path, new_dir, new_path, flags);
  }

 private:
  void Count(At at) {
    // The count goes down only for calls of the chosen kind, because the first condition is tested
    // first. SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real
    // crash.
    if (at == at_ && --n_ == 0) ::raise(SIGKILL);
  }
  At at_;
  int n_;
};

TEST_F(LinuxStoreTest, AWriteKilledAtAnyStepLeavesTheOldEntryOrTheNewOneAndTheNextWriteClearsWhatItLeft) {
  using At = KillingCalls::At;
  store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
  // The points follow the steps of a write: its data, the flush, two links and the rename. Two of
  // them count links, so the process dies once before the first link and once between the first
  // and the second.
  for (const auto& [at, n] : {std::pair{At::kWrite, 1}, std::pair{At::kFsync, 1}, std::pair{At::kLink, 1},
                              std::pair{At::kLink, 2}, std::pair{At::kRename, 1}}) {
    // The trace is one number, the kind times ten plus the count: 22 is the second link and 31 the
    // first rename.
    SCOPED_TRACE(static_cast<int>(at) * 10 + n);
    // The write runs in a child, so that the kill ends only the child and this process can look at
    // what is left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KillingCalls calls(at, n);
      const ScopedFileSystemCalls installed(calls);
      // If the write throws instead of being killed, the child must still end at _exit. Otherwise
      // it would go on as a second copy of the test and in the end remove the folder both share.
      try {
        store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/new");
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    // Waiting also clears the dead child from the process table; until then its id would still
    // exist and its temporary could look like that of a live writer.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Guards the list of steps: if a write made fewer calls of a kind than the row says, the child
    // would exit normally and the checks below would prove nothing.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the write ended before the step it was to be killed at";
    // The entry is whole, old or new; at most a hidden temporary is left beside it.
    const std::optional<TRegValue> value = store().ReadValue(HKEY_CURRENT_USER, kRun, "App");
    EXPECT_TRUE(value == (TRegValue{TRegDataType::rdString, "/bin/old"}) ||
                value == (TRegValue{TRegDataType::rdString, "/bin/new"}));
    const std::vector<std::string> files = Files();
    EXPECT_LE(files.size(), 2u);
    // Does two jobs: it clears what the killed child left, and it puts the old value back so that
    // the next round starts from the same state.
    store().WriteString(HKEY_CURRENT_USER, kRun, "App", "/bin/old");
    EXPECT_EQ(Files(), std::vector<std::string>{"config/autostart/App.desktop"});
  }
}

TEST(LinuxRegistryFolders, FollowTheBaseDirectoryVariables) {
  {
    // Relative entries are ignored, so the first folder used from the list is its second one, and
    // its trailing slash is dropped. The third is not used.
    test::ScopedEnv env({{"XDG_CONFIG_HOME", "/tmp/q/config"},
                         {"XDG_CONFIG_DIRS", "relative:/tmp/q/xdg/:/tmp/q/2"},
                         {"HOME", "/tmp/q/home"}});
    const LinuxRegistryFolders f = LinuxRegistryFolders::FromEnvironment();
    EXPECT_EQ(f.UserAutostart, "/tmp/q/config/autostart");
    EXPECT_EQ(f.UserUnits, "/tmp/q/config/systemd/user");
    EXPECT_EQ(f.MachineAutostart, "/tmp/q/xdg/autostart");
    // The folder for machine units is fixed and does not depend on these variables.
    EXPECT_EQ(f.MachineUnits, "/etc/systemd/system");
  }
  {
    // A relative XDG_CONFIG_HOME counts as unset, which leads to .config in the home folder, and
    // an empty XDG_CONFIG_DIRS leads to /etc/xdg.
    test::ScopedEnv env(
        {{"XDG_CONFIG_HOME", "not/absolute"}, {"XDG_CONFIG_DIRS", ""}, {"HOME", "/tmp/q/home"}});
    const LinuxRegistryFolders f = LinuxRegistryFolders::FromEnvironment();
    EXPECT_EQ(f.UserAutostart, "/tmp/q/home/.config/autostart");
    EXPECT_EQ(f.UserUnits, "/tmp/q/home/.config/systemd/user");
    EXPECT_EQ(f.MachineAutostart, "/etc/xdg/autostart");
  }
}

}  // namespace
}  // namespace quillon::platform

namespace quillon::platform {
namespace {

TEST(CheckRootOwnedProgram, RefusesAProgramSomeoneElseCouldChange) {
  // A folder anyone may write, whatever the temporary folder is.
  const test::TempTree tree;
  // The mode lets everyone write here. The program inside has an ordinary 0755, so the folder
  // alone is the reason to refuse it.
  const std::string folder = tree.MakeDir("open", 0777);
  const std::string program = tree.WriteFile("open/app", "#!/bin/sh\n", 0755);
  struct Case {
    std::string program;
    bool allowed;
  } cases[] = {
      {"/bin/sh", true},  // root's own, in root's own folders
      {program, false},   // in a folder that everyone may write
      {"bin/sh", false},  // not absolute
      {"/no/such/program", false},
      {"/", false},  // not a file
  };
  for (const Case& c : cases)
    EXPECT_EQ(!CheckRootOwnedProgram(c.program).has_value(), c.allowed) << c.program;
  // The check returns the reason for a refusal and nothing when the program is allowed. The reason
  // names the folder at fault, not the program.
  EXPECT_EQ(CheckRootOwnedProgram(program).value_or(""), folder + " may be written by others than root");
}

// A program whose path cannot be resolved (a link loop, a folder that may not be searched, a
// failing disk) is refused with the reason: what it leads to is unknown, so it is not root's alone.
TEST(CheckRootOwnedProgram, RefusesAProgramWhoseFileCannotBeFound) {
  // Makes every path resolution fail with a chosen error, leaving the other calls as they are.
  class UnresolvedPaths : public FileSystemCalls {
   public:
    int error = 0;
    char* RealPath(const char*, char*) override {
      errno = error;
      return nullptr;
    }
  } calls;
  const ScopedFileSystemCalls installed(calls);
  for (const int error : {ELOOP, EACCES, EIO}) {
    calls.error = error;
    // /bin/sh is allowed when its path can be resolved, as the test before this one shows, so the
    // refusal here comes from the failed call alone.
    EXPECT_EQ(CheckRootOwnedProgram("/bin/sh").value_or(""), std::string("/bin/sh: ") + std::strerror(error));
  }
}

// The temporary folder (/tmp, which everyone may write) and the folders above a test tree, seen as
// root's alone, so that a tree of root's own files can stand in for /usr.
class RootOnlyAbove : public FileSystemCalls {
 public:
  explicit RootOnlyAbove(std::string root) : root_(std::move(root)) {}
  int FstatAt(int dir_fd, const char* path, struct stat* result, int flags) override {
    const int status = FileSystemCalls::FstatAt(dir_fd, path, result, flags);
    const std::string_view p = path;
    // The path must be the root itself or one of the folders above it, and must end at a whole
    // part: for a root of /tmp/t, "/tmp" matches and "/tm" does not. "/" is named apart because
    // the character after it is not a slash. Folders inside the tree keep their true mode, so an
    // open one there is still noticed.
    if (status == 0 && root_.compare(0, p.size(), p) == 0 &&
        (p.size() == root_.size() || root_[p.size()] == '/' || p == "/"))
      result->st_mode &= ~(S_IWGRP | S_IWOTH);
    return status;
  }

 private:
  std::string root_;
};

// The first bytes of a compiled program for this machine, whose loader (PT_INTERP) is `loader`; a static
// one without a loader when it is empty.
std::string CompiledProgram(const std::string& loader) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_EXEC;
  // The single program header follows the file header directly, and the loader's path follows
  // that. With the 64-bit sizes of 64 and 56 bytes, the path starts at offset 120.
  header.e_phoff = sizeof header;
  header.e_phentsize = sizeof(Elf64_Phdr);
  // Without a loader the file has no program header at all, so there is no further program to
  // check.
  header.e_phnum = loader.empty() ? 0 : 1;
  Elf64_Phdr interp{};
  interp.p_type = PT_INTERP;
  interp.p_offset = sizeof header + sizeof interp;
  // The size includes the null byte that ends the path, which is appended with it below.
  interp.p_filesz = loader.size() + 1;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  if (!loader.empty()) {
    bytes.append(reinterpret_cast<const char*>(&interp), sizeof interp);
    bytes.append(loader.c_str(), loader.size() + 1);
  }
  return bytes;
}

// A root-owned script starts whatever its "#!" line names, as root: that program, and its own
// interpreter, must be root's alone too, or another user could put code there that root runs.
TEST(CheckRootOwnedProgram, FollowsTheInterpretersOfScripts) {
  const test::TempTree tree;
  // Has to be installed before the checks run, or the temporary folder that everyone may write
  // would get each program refused, whatever its interpreter.
  RootOnlyAbove seen(tree.Root());
  const ScopedFileSystemCalls installed(seen);
  tree.MakeDir("bin", 0755);
  tree.MakeDir("open", 0777);
  const std::string shell = tree.Symlink("bin/sh", "/bin/sh");
  // The fault lies in the folder around this file, so every program that leads here must be
  // refused with that folder named. The literal is split because "E" would otherwise be read as
  // part of the hex escape.
  const std::string open_shell = tree.WriteFile("open/sh",
                                                "\x7f"
                                                "ELF",
                                                0755);
  auto script = [&](const std::string& name, const std::string& first_line, mode_t mode = 0755) {
    return tree.WriteFile("bin/" + name, first_line + "\necho hello\n", mode);
  };
  const std::string good = script("good", "#!" + shell);
  const std::string user_interpreter = script("user-interpreter", "#! " + open_shell + " -e");
  const std::string via_user_script = script("via-user-script", "#!" + user_interpreter);
  std::string deep = good;
  // Each level names the script before it as its interpreter. Together with "good" that makes five
  // scripts in a row before the shell, the most that is allowed; "too-deep" adds a sixth.
  for (int level = 0; level < 4; ++level) deep = script("level" + std::to_string(level), "#!" + deep);
  const std::string too_deep = script("too-deep", "#!" + deep);
  struct Case {
    std::string program;
    std::string why;  // empty: allowed
  };
  // When the interpreter is env, the check goes on to the program env would start, whether given
  // by path, searched for by name or placed after -S. A compiled program is followed to its loader
  // in the same way. "truncated" starts like a compiled program but ends before its headers, and
  // is refused because nothing can be learned about its loader.
  const Case cases[] = {
      {good, ""},
      {script("good-args", "#!/bin/sh -e"), ""},
      {deep, ""},
      {script("env-absolute", "#!/usr/bin/env " + good), ""},
      {script("env-searched", "#!/usr/bin/env -S sh -e"), ""},
      {user_interpreter,
       "its interpreter " + open_shell + ": " + tree.Path("open") + " may be written by others than root"},
      {via_user_script, "its interpreter " + user_interpreter + ": its interpreter " + open_shell},
      {script("env-user", "#!/usr/bin/env " + open_shell),
       tree.Path("open") + " may be written by others than root"},
      {script("env-missing", "#!/usr/bin/env no-such-program-here"), "finds no such program"},
      {script("relative", "#!sh"), "names its interpreter sh by a relative path"},
      {script("empty", "#!"), "names no interpreter"},
      {script("long", "#!/bin/" + std::string(300, 's')), "longer than the system reads"},
      {too_deep, "nests interpreters deeper than the system starts them"},
      {script("plain", "echo no interpreter line"), "neither a compiled program nor a script"},
      {script("not-executable", "#!/bin/sh", 0644), "is not executable"},
      {tree.WriteFile("bin/prog", CompiledProgram(open_shell), 0755),
       "its loader " + open_shell + ": " + tree.Path("open") + " may be written by others than root"},
      {tree.WriteFile("bin/static", CompiledProgram(""), 0755), ""},
      {tree.WriteFile("bin/truncated",
                      "\x7f"
                      "ELF\x02\x01",
                      0755),
       "headers cannot be read"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> why = CheckRootOwnedProgram(c.program);
    // An allowed program must give no reason at all, whereas a refused one needs only to contain
    // the expected text, since the reasons of nested interpreters are strung together.
    if (c.why.empty())
      EXPECT_EQ(why, std::nullopt) << c.program;
    else
      EXPECT_NE(why.value_or("").find(c.why), std::string::npos)
          << c.program << ": " << why.value_or("allowed");
  }
}

TEST(LinuxStoreServiceCheck, AMachineServiceMustBeRootsAloneAUserServiceNeedNot) {
  const test::TempTree tree;
  const std::filesystem::path root = tree.Root();
  // Unlike the fixture's store, this one is given no check of its own, so the built-in check of
  // programs applies.
  LinuxRegistryStore store({.UserAutostart = root / "user/autostart",
                            .MachineAutostart = root / "xdg/autostart",
                            .UserUnits = root / "user/units",
                            .MachineUnits = root / "system"});
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";
  tree.MakeDir("open", 0777);
  const std::string writable = tree.WriteFile("open/app", "#!/bin/sh\n", 0755);
  EXPECT_THROW(store.WriteString(HKEY_LOCAL_MACHINE, key, "App", writable), ERegistryException);
  // The check comes before the store makes anything, so not even the folder for units may appear.
  EXPECT_FALSE(std::filesystem::exists(root / "system"));
  // The same program is accepted in the user's hive, because there the service runs as that user
  // and not as root.
  store.WriteString(HKEY_CURRENT_USER, key, "App", writable);
  EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, key, "App")->Data, writable);
  store.WriteString(HKEY_LOCAL_MACHINE, key, "Shell", "/bin/sh");
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Shell")->Data, "/bin/sh");
}

TEST(LinuxStoreServiceCheck, TheMachinesDesktopEntryStartsOnlyWhatRootAloneCanChange) {
  // An entry in the machine's autostart folder runs its program for everyone who logs in, so a
  // program one user may rewrite would run as every other user.
  const test::TempTree tree;
  const std::filesystem::path root = tree.Root();
  LinuxRegistryStore store({.UserAutostart = root / "user/autostart",
                            .MachineAutostart = root / "xdg/autostart",
                            .UserUnits = root / "user/units",
                            .MachineUnits = root / "system"});
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  tree.MakeDir("open", 0777);
  const std::string writable = tree.WriteFile("open/app", "#!/bin/sh\n", 0755);
  EXPECT_THROW(store.WriteString(HKEY_LOCAL_MACHINE, key, "App", writable), ERegistryException);
  // As for services, a refusal must leave no folder behind.
  EXPECT_FALSE(std::filesystem::exists(root / "xdg"));
  // The user's own entry runs only for that user, so who else may write the program is not a
  // reason to refuse it.
  store.WriteString(HKEY_CURRENT_USER, key, "App", writable);
  EXPECT_EQ(store.ReadValue(HKEY_CURRENT_USER, key, "App")->Data, writable);
  // Shows that the machine's key is not closed as such: a program that root alone can change is
  // written and reads back.
  store.WriteString(HKEY_LOCAL_MACHINE, key, "Shell", "/bin/sh");
  EXPECT_EQ(store.ReadValue(HKEY_LOCAL_MACHINE, key, "Shell")->Data, "/bin/sh");
}

}  // namespace
}  // namespace quillon::platform
