// TAutoRunner over the in-memory registry.
#include "quillon/auto_runner.h"

#include <gtest/gtest.h>

#include <memory>

#include "quillon/platform/executable.h"
#include "quillon/platform/memory_registry_store.h"
#include "quillon/rtl/form_stream.h"

namespace quillon {
namespace {

using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::TRegDataType;
using rtl::TComponent;
using rtl::TComponentStateFlag;

// The tests drive a TAutoRunner against a registry held in memory and compare its properties with
// the values it leaves there. Most components are restored from form text, where assigning the
// name looks the value up and settles Location and AutoRun; after that the setters write, move or
// delete it. Registered() reads both hives and both keys, so a leftover shows up as well as a
// missing value. The store counts accesses, including the helpers' own, so a test has to check its
// count before it calls them.
constexpr const char* kExe = "/opt/My App/bin/app";
// No leading backslash here, unlike the text KeyPath() returns, so the two forms do not compare
// equal.
constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kServicesKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

const char* KeyOf(TAutoRun key) {
  return key == TAutoRun::Run ? kRunKey : kServicesKey;
}

class AutoRunnerTest : public ::testing::Test {
 protected:
  AutoRunnerTest() {
    rtl::RegisterClass(TAutoRunner::StaticClass());
    platform::SetExecutablePath(kExe);
    // The component does not create a missing key, its write just fails, so all four must exist
    // beforehand. Creating them does not count as an access; the tests that expect a count of 0 or
    // 1 rely on that.
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
      for (const char* key : {kRunKey, kServicesKey}) store_.CreateKey(hive, key);
  }
  ~AutoRunnerTest() override { platform::SetExecutablePath(std::nullopt); }

  // The data of the value "MyApp", or nothing.
  std::optional<std::string> Value(HKEY hive, TAutoRun key) {
    // The type is not looked at, so a value that is not a string is reported as well.
    const auto value = store_.ReadValue(hive, KeyOf(key), "MyApp");
    return value ? std::optional<std::string>(value->Data) : std::nullopt;
  }
  // The default data differs from kExe, which tells a value that was there before from one the
  // component wrote.
  void Put(HKEY hive, TAutoRun key, const std::string& data = "/old/app") {
    store_.WriteString(hive, KeyOf(key), "MyApp", data);
  }
  // Everywhere the value "MyApp" is, as "<hive>/<key>=<data>".
  std::vector<std::string> Registered() {
    // The order is fixed, user before machine and Run before RunServices, and expected lists must
    // follow it. Each call costs four reads.
    std::vector<std::string> found;
    for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
      for (TAutoRun key : {TAutoRun::Run, TAutoRun::RunServices})
        if (const auto v = Value(hive, key))
          found.push_back(std::string(hive == HKEY_CURRENT_USER ? "user/" : "machine/") +
                          (key == TAutoRun::Run ? "Run=" : "RunServices=") + *v);
    return found;
  }

  // A component restored from a stored form at run time, with these stored properties.
  TAutoRunner& Restore(const std::string& properties) {
    // Each call makes a form of its own and keeps it, so references from earlier calls stay good:
    // when the vector grows it moves the pointers, not the components.
    TComponent& form = *forms_.emplace_back(std::make_unique<TComponent>(nullptr));
    rtl::ReadComponentText(
        form, "object Form: TComponent\n object AutoRunner1: TAutoRunner\n" + properties + "\n end\nend\n");
    return *form.FindComponent<TAutoRunner>("AutoRunner1");
  }
  TAutoRunner& AtRunTime(TLocation location = TLocation::CurrentUser, TAutoRun key = TAutoRun::Run) {
    TAutoRunner& runner = Restore("AppName = 'MyApp'");
    // The location comes before the key, because RunServices is refused while the location is
    // CurrentUser. If the restored component already found a value, this assignment also moves the
    // registration.
    runner.SetLocation(location);
    runner.SetAutoRunAs(key);
    return runner;
  }

  platform::MemoryRegistryStore store_;
  platform::ScopedRegistryStore scoped_{store_};
  // Declared after the store and its scope, so the components are destroyed while the store is
  // still installed.
  std::vector<std::unique_ptr<TComponent>> forms_;
};

TEST_F(AutoRunnerTest, CreatedByCodeOrInTheDesigner) {
  TAutoRunner runtime(nullptr);
  EXPECT_EQ(runtime.AppName(), "");
  EXPECT_EQ(runtime.Location(), TLocation::CurrentUser);
  EXPECT_EQ(runtime.AutoRunAs(), TAutoRun::Run);
  EXPECT_FALSE(runtime.AutoRun());
  EXPECT_EQ(runtime.KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");

  TComponent designer(nullptr);
  // Set before the component is made, because the name it starts with depends on it: "Application"
  // here, empty for the one above.
  designer.SetDesigning(true);
  auto* designed = new TAutoRunner(&designer);
  EXPECT_EQ(designed->AppName(), "Application");
  EXPECT_EQ(designed->KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(store_.Accesses(), 0);
}

TEST_F(AutoRunnerTest, RunTimeMeansNotDesignedReadOrLoaded) {
  TAutoRunner runner(nullptr);
  EXPECT_TRUE(runner.RunTime());
  for (const TComponentStateFlag flag :
       {TComponentStateFlag::csDesigning, TComponentStateFlag::csReading, TComponentStateFlag::csLoading}) {
    // One flag at a time, cleared again afterwards, so that each is shown to be enough by itself.
    runner.SetStateFlag(flag, true);
    EXPECT_FALSE(runner.RunTime()) << static_cast<int>(flag);
    runner.SetStateFlag(flag, false);
  }
  runner.SetStateFlag(TComponentStateFlag::csWriting, true);
  EXPECT_TRUE(runner.RunTime());
}

TEST_F(AutoRunnerTest, RunServicesGoesWithTheMachineOnly) {
  TAutoRunner& runner = AtRunTime();
  // Refused without an error: with CurrentUser the key stays Run.
  runner.SetAutoRunAs(TAutoRun::RunServices);
  EXPECT_EQ(runner.AutoRunAs(), TAutoRun::Run);
  EXPECT_EQ(runner.KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  runner.SetLocation(TLocation::LocalMachine);
  runner.SetAutoRunAs(TAutoRun::RunServices);
  EXPECT_EQ(runner.AutoRunAs(), TAutoRun::RunServices);
  EXPECT_EQ(runner.KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices");
  // Going back to the user also resets the key to Run, so the refused pair cannot arise this way
  // either.
  runner.SetLocation(TLocation::CurrentUser);
  EXPECT_EQ(runner.AutoRunAs(), TAutoRun::Run);
  EXPECT_EQ(runner.KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

TEST_F(AutoRunnerTest, AutoRunWritesUnderTheChosenHiveAndDeletesFromBoth) {
  Put(HKEY_CURRENT_USER, TAutoRun::Run);
  Put(HKEY_LOCAL_MACHINE, TAutoRun::Run);
  // Restoring finds the user's value first, so AutoRun is already true with CurrentUser. The move
  // to LocalMachine inside AtRunTime then writes kExe there and removes the user's copy; the
  // assignment below finds AutoRun equal.
  TAutoRunner& runner = AtRunTime(TLocation::LocalMachine);
  runner.SetAutoRun(true);
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/Run=/opt/My App/bin/app"});  // the bare path
  // Put back in the hive the component is not set to, to show that unregistering clears both.
  Put(HKEY_CURRENT_USER, TAutoRun::Run);
  runner.SetAutoRun(false);
  EXPECT_FALSE(runner.AutoRun());
  EXPECT_EQ(Registered(), std::vector<std::string>());
}

TEST_F(AutoRunnerTest, LocationMovesTheRegistration) {
  TAutoRunner& runner = AtRunTime();
  runner.SetAutoRun(true);
  EXPECT_EQ(Registered(), std::vector<std::string>{"user/Run=/opt/My App/bin/app"});
  runner.SetLocation(TLocation::LocalMachine);
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/Run=/opt/My App/bin/app"});
  runner.SetLocation(TLocation::CurrentUser);
  EXPECT_EQ(Registered(), std::vector<std::string>{"user/Run=/opt/My App/bin/app"});
  runner.SetAutoRun(false);
  runner.SetLocation(TLocation::LocalMachine);  // unregistered: the move only cleans up
  EXPECT_EQ(Registered(), std::vector<std::string>());
}

TEST_F(AutoRunnerTest, AServiceMovedToTheUserGoesUnderRun) {
  TAutoRunner& runner = AtRunTime(TLocation::LocalMachine, TAutoRun::RunServices);
  runner.SetAutoRun(true);
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/RunServices=/opt/My App/bin/app"});
  // Two things change at once. The old value has to be deleted under RunServices and the new one
  // written under Run, so the deletion must use the key as it was before the change.
  runner.SetLocation(TLocation::CurrentUser);
  EXPECT_EQ(runner.AutoRunAs(), TAutoRun::Run);
  EXPECT_EQ(runner.KeyPath(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  EXPECT_EQ(Registered(), std::vector<std::string>{"user/Run=/opt/My App/bin/app"});
  runner.SetAutoRun(false);  // finds it where it was put
  EXPECT_EQ(Registered(), std::vector<std::string>());
}

TEST_F(AutoRunnerTest, AutoRunAsOnlyChoosesTheKeyUsedFromNowOn) {
  TAutoRunner& runner = AtRunTime(TLocation::LocalMachine);
  runner.SetAutoRun(true);
  // Unlike SetLocation, this moves nothing. Code that wants the registration under the other key
  // has to unregister first, then change the key and register again.
  runner.SetAutoRunAs(TAutoRun::RunServices);
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/Run=/opt/My App/bin/app"});
  runner.SetAutoRun(false);  // deletes under RunServices only
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/Run=/opt/My App/bin/app"});
}

TEST_F(AutoRunnerTest, RestoringAFormLooksTheValueUpInBothHives) {
  // The values are what the registry holds under Run beforehand, stored_location is what the form
  // text says, and the last two fields are what the component must show afterwards.
  struct Case {
    const char* name;
    std::vector<std::pair<HKEY, TRegDataType>> values;
    const char* stored_location;
    TLocation location;
    bool auto_run;
  };
  // The user's hive wins over the machine's, and only a string counts. With binary data for the
  // user and a string for the machine, the first is passed over and the result is LocalMachine and
  // true. If nothing is found, the stored location stays and AutoRun is false.
  const Case cases[] = {
      {"both",
       {{HKEY_CURRENT_USER, TRegDataType::rdString}, {HKEY_LOCAL_MACHINE, TRegDataType::rdString}},
       "LocalMachine",
       TLocation::CurrentUser,
       true},
      {"user", {{HKEY_CURRENT_USER, TRegDataType::rdString}}, "LocalMachine", TLocation::CurrentUser, true},
      {"machine",
       {{HKEY_LOCAL_MACHINE, TRegDataType::rdString}},
       "CurrentUser",
       TLocation::LocalMachine,
       true},
      {"neither", {}, "LocalMachine", TLocation::LocalMachine, false},
      {"user has another type",
       {{HKEY_CURRENT_USER, TRegDataType::rdBinary}, {HKEY_LOCAL_MACHINE, TRegDataType::rdString}},
       "CurrentUser",
       TLocation::LocalMachine,
       true},
      {"only another type",
       {{HKEY_CURRENT_USER, TRegDataType::rdInteger}},
       "CurrentUser",
       TLocation::CurrentUser,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case, so that no value is left over from the one before.
    platform::MemoryRegistryStore cleared;
    platform::ScopedRegistryStore scope(cleared);
    for (const auto& [hive, type] : c.values) cleared.SetValue(hive, kRunKey, "MyApp", {type, "/some/app"});
    TComponent owner(nullptr);
    // The stored AutoRun is ignored: the registry decides.
    rtl::ReadComponentText(
        owner, std::string("object Form: TComponent\n object A: TAutoRunner\n  Location = ") +
                   c.stored_location + "\n  AutoRunAs = Run\n  AutoRun = " + (c.auto_run ? "False" : "True") +
                   "\n  AppName = 'MyApp'\n end\nend\n");
    const TAutoRunner& runner = *owner.FindComponent<TAutoRunner>("A");
    EXPECT_EQ(runner.Location(), c.location);
    // The form text held the opposite value, so a component that believed it would fail in all six
    // cases.
    EXPECT_EQ(runner.AutoRun(), c.auto_run);
    EXPECT_EQ(runner.AppName(), "MyApp");
    EXPECT_TRUE(runner.RunTime());
    for (const auto& [hive, type] : c.values)  // restoring writes nothing
      EXPECT_EQ(cleared.ReadValue(hive, kRunKey, "MyApp")->Type, type);
  }
}

TEST_F(AutoRunnerTest, RestoringAServiceLooksUnderRunServices) {
  Put(HKEY_LOCAL_MACHINE, TAutoRun::RunServices);
  // A decoy: a look-up under Run would find this one and end with CurrentUser.
  Put(HKEY_CURRENT_USER, TAutoRun::Run);
  TAutoRunner& runner = Restore("Location = LocalMachine\nAutoRunAs = RunServices\nAppName = 'MyApp'");
  EXPECT_EQ(runner.Location(), TLocation::LocalMachine);
  EXPECT_EQ(runner.AutoRunAs(), TAutoRun::RunServices);
  EXPECT_TRUE(runner.AutoRun());
  // A stored form that pairs the user with RunServices is mended while it is restored.
  TAutoRunner& mended = Restore("Location = CurrentUser\nAutoRunAs = RunServices\nAppName = 'MyApp'");
  EXPECT_EQ(mended.AutoRunAs(), TAutoRun::Run);
  // True only because the key was set back to Run before the look-up, which then finds the user's
  // value put there above.
  EXPECT_TRUE(mended.AutoRun());
}

TEST_F(AutoRunnerTest, EqualAssignmentsDoNothingButTheLookUpRunsEveryTime) {
  TAutoRunner& runner = AtRunTime(TLocation::LocalMachine);
  runner.SetAutoRun(true);
  const int accesses = store_.Accesses();
  runner.SetAutoRun(true);
  runner.SetLocation(TLocation::LocalMachine);
  runner.SetAutoRunAs(TAutoRun::Run);
  runner.SetAppName("MyApp");
  EXPECT_EQ(store_.Accesses(), accesses);

  // While loading, the name is looked up even if it is equal, since the registry may hold
  // something else by then.
  runner.SetStateFlag(TComponentStateFlag::csLoading, true);
  runner.SetAppName("MyApp");
  EXPECT_GT(store_.Accesses(), accesses);
  const int after_first = store_.Accesses();
  runner.SetAppName("MyApp");
  EXPECT_GT(store_.Accesses(), after_first);
  runner.Loaded();
}

TEST_F(AutoRunnerTest, AtRunTimeTheNameIsFixed) {
  TAutoRunner& runner = AtRunTime();
  // The value is filed under the name, so a new name would leave the old registration with nothing
  // to delete it.
  runner.SetAppName("Other");
  runner.SetAppName("");
  EXPECT_EQ(runner.AppName(), "MyApp");
}

TEST_F(AutoRunnerTest, TheDesignerNeverWrites) {
  Put(HKEY_LOCAL_MACHINE, TAutoRun::Run);
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  // Opening a stored form shows what the registry holds.
  rtl::ReadComponentText(designer,
                         "object Form: TComponent\n object A: TAutoRunner\n  AppName = 'MyApp'\n end\nend\n");
  TAutoRunner& runner = *designer.FindComponent<TAutoRunner>("A");
  // Reading is allowed in the designer; only changes to the registry are held back.
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_EQ(runner.Location(), TLocation::LocalMachine);

  const int accesses = store_.Accesses();
  // Refused in the designer, so AutoRun goes on showing what the look-up found.
  runner.SetAutoRun(false);
  EXPECT_TRUE(runner.AutoRun());
  // Accepted as a property to be stored with the form, but no value is moved.
  runner.SetLocation(TLocation::CurrentUser);
  EXPECT_EQ(runner.Location(), TLocation::CurrentUser);
  runner.SetAppName("Renamed");
  // An empty name is refused, whereas the new name before it was taken.
  runner.SetAppName("");
  EXPECT_EQ(runner.AppName(), "Renamed");
  // Checked before Registered(), whose reads would raise the count.
  EXPECT_EQ(store_.Accesses(), accesses);
  EXPECT_EQ(Registered(), std::vector<std::string>{"machine/Run=/old/app"});
}

TEST_F(AutoRunnerTest, AnEmptyNameReadsAndWritesNothing) {
  // In the registry an empty name stands for the key's default value, so a component without a
  // name could overwrite or delete data that is not its own.
  store_.WriteString(HKEY_CURRENT_USER, kRunKey, "", "/default/value");
  TAutoRunner runner(nullptr);
  runner.SetAutoRun(true);
  runner.SetLocation(TLocation::LocalMachine);
  runner.SetAutoRun(false);
  runner.SetStateFlag(TComponentStateFlag::csLoading, true);
  runner.SetAppName("");
  runner.Loaded();
  EXPECT_FALSE(runner.AutoRun());
  EXPECT_EQ(store_.Accesses(), 1);  // the write above only
  EXPECT_EQ(store_.ReadValue(HKEY_CURRENT_USER, kRunKey, "")->Data, "/default/value");
}

TEST_F(AutoRunnerTest, RegistryFailuresNeverLeaveTheComponent) {
  TAutoRunner& runner = AtRunTime();
  // Registering deletes from both hives and then writes to the chosen one. Each step has to fail
  // by itself, or the denied machine hive would stop the user's write.
  store_.SetDenied(HKEY_LOCAL_MACHINE, true);
  EXPECT_NO_THROW(runner.SetAutoRun(true));  // the machine's deletion fails; the user's write goes on
  // Lifted for the check only, because Registered() reads this hive too.
  store_.SetDenied(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(Registered(), std::vector<std::string>{"user/Run=/opt/My App/bin/app"});
  store_.SetDenied(HKEY_LOCAL_MACHINE, true);
  EXPECT_NO_THROW(runner.SetLocation(TLocation::LocalMachine));
  // The properties hold what was asked for, not what the registry accepted: both say registered
  // for the machine while no value is left anywhere.
  EXPECT_EQ(runner.Location(), TLocation::LocalMachine);
  EXPECT_TRUE(runner.AutoRun());
  store_.SetDenied(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(Registered(), std::vector<std::string>());  // the user's copy went, the write failed

  // A key that does not exist: the write fails silently.
  platform::MemoryRegistryStore empty;
  platform::ScopedRegistryStore scope(empty);
  // AutoRun is still true from above, so it has to go to false first; otherwise the next
  // assignment would be equal and try no write.
  EXPECT_NO_THROW(runner.SetAutoRun(false));
  EXPECT_NO_THROW(runner.SetAutoRun(true));
  EXPECT_TRUE(runner.AutoRun());
  EXPECT_FALSE(empty.KeyExists(HKEY_LOCAL_MACHINE, kRunKey));

  // A look-up that fails finds nothing.
  Put(HKEY_LOCAL_MACHINE, TAutoRun::Run);
  // The value is there, but both hives are denied, so the look-up cannot see it and the stored
  // location stays.
  store_.SetDenied(HKEY_CURRENT_USER, true);
  store_.SetDenied(HKEY_LOCAL_MACHINE, true);
  // The empty store is still installed at this point, so the fixture's store has to be put on top
  // of it again.
  platform::ScopedRegistryStore denied(store_);
  TAutoRunner& restored = Restore("Location = LocalMachine\nAutoRun = True\nAppName = 'MyApp'");
  EXPECT_FALSE(restored.AutoRun());
  EXPECT_EQ(restored.Location(), TLocation::LocalMachine);
}

TEST_F(AutoRunnerTest, DestructionLeavesTheRegistryAlone) {
  {
    // The inner block ends the owner's life, and the component's with it, before the registry is
    // looked at.
    TComponent owner(nullptr);
    rtl::ReadComponentText(
        owner, "object Form: TComponent\n object A: TAutoRunner\n  AppName = 'MyApp'\n end\nend\n");
    owner.FindComponent<TAutoRunner>("A")->SetAutoRun(true);
  }
  const int accesses = store_.Accesses();
  EXPECT_EQ(Registered(), std::vector<std::string>{"user/Run=/opt/My App/bin/app"});
  EXPECT_EQ(store_.Accesses(), accesses + 4);  // Registered() itself, nothing else
}

TEST_F(AutoRunnerTest, StoredFormHoldsEveryPropertyInOrder) {
  TComponent designer(nullptr);
  designer.SetDesigning(true);
  auto* runner = new TAutoRunner(&designer);
  runner->SetName("AutoRunner1");
  // Location first again, or RunServices would not be accepted.
  runner->SetLocation(TLocation::LocalMachine);
  runner->SetAutoRunAs(TAutoRun::RunServices);
  runner->SetAbout("Quillon");
  const std::string text = rtl::WriteComponentText(designer);
  const size_t about = text.find("About = 'Quillon'");
  const size_t location = text.find("Location = LocalMachine");
  const size_t as = text.find("AutoRunAs = RunServices");
  const size_t auto_run = text.find("AutoRun = False");
  const size_t app = text.find("AppName = 'Application'");
  ASSERT_NE(app, std::string::npos) << text;
  // A text that is not found gives npos, the largest size_t. As the last position is known to be
  // found, the chain of comparisons also proves that the other four are there. The order matters
  // when the form is restored: Location and AutoRunAs must be set before AppName starts the
  // look-up.
  EXPECT_TRUE(about < location && location < as && as < auto_run && auto_run < app) << text;

  TAutoRunner plain(nullptr);  // empty texts are left out; the ordinals always stay
  const std::string plain_text = rtl::WriteComponentText(plain);
  EXPECT_EQ(plain_text.find("About"), std::string::npos) << plain_text;
  EXPECT_EQ(plain_text.find("AppName"), std::string::npos) << plain_text;
  EXPECT_NE(plain_text.find("Location = CurrentUser"), std::string::npos) << plain_text;
  EXPECT_NE(plain_text.find("AutoRun = False"), std::string::npos) << plain_text;
}

}  // namespace
}  // namespace quillon
