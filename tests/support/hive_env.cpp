/*
 * Gives each registry test its own configuration home, raw access to its keys and a way to make
 * the registry's file steps fail. SetUp creates a unique temporary folder with mkdtemp and points
 * XDG_CONFIG_HOME at it. TearDown unsets the variable and removes the folder. Store and Stored go
 * through the same platform registry calls as the code under test, so they belong between SetUp
 * and TearDown. ScopedRegFault writes the file-scope fault settings, installs InjectFault as the
 * hook and puts the previous hook back when it is destroyed, so only one fault is in force at a
 * time.
 */
#include "tests/support/hive_env.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace registry_test {

void HiveEnv::SetUp() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to sit in a writable
    // std::string rather than a path temporary.
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvane-registry-XXXXXX");
    // An ASSERT in a void method only returns early, so on failure root_ stays empty and no
    // variable is set.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
}

void HiveEnv::TearDown() {
    unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing when the folder is already gone or was
    // never made.
    std::filesystem::remove_all(root_, ec);
}

std::vector<std::filesystem::path> HiveEnv::SetAsideFiles() const {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // With ec, a hive folder that does not exist yet ends the loop at once and gives an empty list
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(HiveFolder(), ec)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void HiveEnv::Store(const std::string& keyPath, const std::string& name, uint32_t type,
                    const std::string& bytes) {
    platform::RegKey key = platform::kRegNoKey;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::kHkeyCurrentUser, keyPath, &key),
              platform::kRegSuccess);
    ASSERT_EQ(platform::RegSetValueEx(key, name, type, bytes), platform::kRegSuccess);
    platform::RegCloseKey(key);
}

platform::RegValue HiveEnv::Stored(const std::string& keyPath, const std::string& name) {
    platform::RegKey key = platform::kRegNoKey;
    platform::RegValue value;
    EXPECT_EQ(platform::RegOpenKeyEx(platform::kHkeyCurrentUser, keyPath, &key),
              platform::kRegSuccess);
    EXPECT_EQ(platform::RegQueryValueEx(key, name, &value.type, &value.data), platform::kRegSuccess)
        << name;
    platform::RegCloseKey(key);
    return value;
}

namespace {

// The fault hook is a plain function; its settings live here, one fault at a time.
platform::RegFileStep gFaultStep;
int gFaultError = 0;
int gFaultOccurrence = 0;
int gFaultReached = 0;

// Only reaches of the chosen step are counted. With occurrence 2, the first reach returns 0, the
// second returns the error and the third returns 0 again. With occurrence 0, every reach fails.
int InjectFault(platform::RegFileStep step) {
    if (step != gFaultStep) return 0;
    ++gFaultReached;
    if (gFaultOccurrence != 0 && gFaultReached != gFaultOccurrence) return 0;
    // SIGKILL cannot be caught, so the process ends in the middle of the step, with no cleanup
    // run.
    if (gFaultError == kKillAtStep) raise(SIGKILL);
    return gFaultError;
}

} // namespace

ScopedRegFault::ScopedRegFault(platform::RegFileStep step, int error, int occurrence) {
    gFaultStep = step;
    gFaultError = error;
    gFaultOccurrence = occurrence;
    // The counter is reset so that a new fault counts from its own first reach, not from an
    // earlier fault's reaches.
    gFaultReached = 0;
    previous_ = platform::SetRegFaultHook(InjectFault);
}

ScopedRegFault::~ScopedRegFault() {
    platform::SetRegFaultHook(previous_);
}

} // namespace registry_test
