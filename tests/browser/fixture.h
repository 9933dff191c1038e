// Fixture folders of real pictures for the browser window's tests, each test in a folder of its
// own, with a settings hive of its own.
#pragma once

#include "browser/imagewin.h"
#include "vcl/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browsertest {

// A 24-bit BMP of one colour.
void WriteBmp(const std::filesystem::path& path, int width, int height, uint32_t rgb);

// While it lives, file permissions apply to the test as to a user: root, whom no permission
// stops, acts as the unprivileged user "nobody" (effective user only, so it can come back).
class ScopedUnprivileged {
public:
    ScopedUnprivileged();
    ~ScopedUnprivileged();
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;
    // False when root could not give up its privileges: the test cannot show what it needs.
    bool Holds() const { return holds_; }

private:
    bool dropped_ = false;
    bool holds_ = true;
};

class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder under the test's own, holding `count` BMPs named f00.bmp, f01.bmp, ...
    std::filesystem::path Folder(const std::string& name, int count);
    // Builds the window in `folder` (its start-up working directory) and runs its creation
    // handler, as start-up does.
    TImageForm* Open(const std::filesystem::path& folder);
    // Builds the window and runs its creation handler in the working directory as it is.
    TImageForm* OpenHere();
    // Runs `action` as the event loop runs a handler: an escaping error goes to the standard
    // error display.
    static void AsFromEventLoop(const std::function<void()>& action);
    // The texts of the boxes shown by the standard error display.
    std::vector<std::string> ErrorTexts() const;
    // Writes a value of the settings key before the window is built.
    void StoreInteger(const std::string& name, int value);
    void StoreString(const std::string& name, const std::string& value);

    // The file name each pane shows, "" for an empty pane.
    std::vector<std::string> PaneNames() const;
    std::vector<std::string> LabelTexts() const;
    // Names of f<first>.bmp ... f<last>.bmp, padded with "" to twelve.
    static std::vector<std::string> Expected(int first, int last, const char* empty = "");

    std::filesystem::path root_, previous_, config_;
    std::unique_ptr<TImageForm> form_;
    std::vector<vcl::MessageBoxRequest> boxes_;
    vcl::MsgButton answer_ = vcl::MsgButton::Ok;
    std::unique_ptr<vcl::ScopedMessageBoxAnswerer> answerer_;
};

} // namespace browsertest
