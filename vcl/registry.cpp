/*
 * Gives typed access to the values of one open key through the platform registry calls, tracking
 * the key's handle and path. Reads go through Query and then sort the result into a value, an
 * absence or a read failure. Writes encode the value and raise on any refusal.
 */
#include "vcl/registry.h"

#include "vcl/sysutils.h"

namespace vcl {

namespace {

constexpr const char* kWrongTypeText = "'%s' のﾃﾞｰﾀ型が不正です";
constexpr const char* kReadFailedText = "'%s' の読み込みに失敗しました";
constexpr const char* kWriteFailedText = "'%s' の設定に失敗しました";
constexpr size_t kDwordBytes = 4;

[[noreturn]] void Fail(const char* text, const std::string& name) {
    throw ERegistryException(Format(text, name.c_str()));
}

// True when the store could not be read, as opposed to having no such value.
bool IsReadFailure(long result) {
    // An invalid handle counts as absence, not failure, so reads with no key open behave like
    // reads of missing values.
    return result != platform::kRegSuccess && result != platform::kRegNotFound &&
           result != platform::kRegInvalidHandle;
}

} // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string path = key;
    // Example: "\Software\App\" becomes "Software\App", counted from the root.
    const bool fromRoot = !path.empty() && path.front() == '\\';
    if (fromRoot) path.erase(0, 1);
    if (!path.empty() && path.back() == '\\') path.pop_back();
    // A path without a leading backslash is relative only while a key is open; with none open it
    // counts from the current user's root.
    const bool relative = !fromRoot && currentKey_ != platform::kRegNoKey;
    const platform::RegKey parent = relative ? currentKey_ : platform::kHkeyCurrentUser;
    platform::RegKey opened = platform::kRegNoKey;
    const long result = canCreate ? platform::RegCreateKeyEx(parent, path, &opened)
                                  : platform::RegOpenKeyEx(parent, path, &opened);
    if (result != platform::kRegSuccess) {
        // The failure is kept only when no key is open, so a failed open next to an open key
        // leaves that key and its reads untouched.
        if (currentKey_ == platform::kRegNoKey) openFailure_ = result;
        return false;
    }
    // Example: current path "Software" and key "App" give "Software\App"; an empty relative key
    // keeps the current path.
    std::string fullPath = relative && !path.empty() ? currentPath_ + "\\" + path
                           : relative                ? currentPath_
                                                     : path;
    // The old key closes only after the new one has opened, because a relative open uses it as the
    // parent.
    CloseKey();
    currentKey_ = opened;
    openFailure_ = platform::kRegSuccess;
    currentPath_ = std::move(fullPath);
    return true;
}

void TRegistry::CloseKey() {
    if (currentKey_ != platform::kRegNoKey) platform::RegCloseKey(currentKey_);
    currentKey_ = platform::kRegNoKey;
    currentPath_.clear();
    openFailure_ = platform::kRegSuccess;
}

long TRegistry::Query(const std::string& name, uint32_t* type, std::string* data) {
    // With no key open because the store could not be read, every read reports that.
    if (currentKey_ == platform::kRegNoKey && openFailure_ != platform::kRegSuccess) {
        return openFailure_;
    }
    return platform::RegQueryValueEx(currentKey_, name, type, data);
}

std::string TRegistry::ReadString(const std::string& name) {
    uint32_t type = platform::kRegNone;
    std::string data;
    const long result = Query(name, &type, &data);
    if (IsReadFailure(result)) Fail(kReadFailedText, name);
    // An empty value returns the empty text before the type is checked, whatever its type.
    if (result != platform::kRegSuccess || data.empty()) return {};
    if (type != platform::kRegSz && type != platform::kRegExpandSz) Fail(kWrongTypeText, name);
    // Writers differ on the terminating zero; the text ends at the first zero either way.
    const size_t zero = data.find('\0');
    if (zero != std::string::npos) data.resize(zero);
    return data;
}

int TRegistry::ReadInteger(const std::string& name) {
    uint32_t type = platform::kRegNone;
    std::string data;
    // Unlike ReadString, an absent value is an error here.
    if (Query(name, &type, &data) != platform::kRegSuccess) Fail(kReadFailedText, name);
    if (type != platform::kRegDword || data.size() != kDwordBytes) Fail(kWrongTypeText, name);
    uint32_t bits = 0;
    // Least significant byte first: bytes 2A 00 00 00 give 42, and four FF bytes give 0xFFFFFFFF,
    // which casts to -1.
    for (size_t i = 0; i < kDwordBytes; ++i) {
        bits |= uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
    }
    return static_cast<int>(bits); // two's complement
}

bool TRegistry::ReadBool(const std::string& name) {
    return ReadInteger(name) != 0;
}

void TRegistry::Write(const std::string& name, uint32_t type, const std::string& data) {
    if (platform::RegSetValueEx(currentKey_, name, type, data) != platform::kRegSuccess) {
        Fail(kWriteFailedText, name);
    }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    Write(name, platform::kRegSz, value);
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    const auto bits = static_cast<uint32_t>(value);
    std::string data(kDwordBytes, '\0');
    for (size_t i = 0; i < kDwordBytes; ++i)
        data[i] = char((bits >> (8 * i)) & 0xFF);
    Write(name, platform::kRegDword, data);
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::ValueExists(const std::string& name) {
    // Any result but success, including an unreadable store, gives false rather than an exception.
    return Query(name, nullptr, nullptr) == platform::kRegSuccess;
}

} // namespace vcl
