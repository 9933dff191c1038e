// Folders the world takes away or locks: the browser started in them, moved into them, or given
// a new mask while its folder is gone. Every error is shown once through the standard error
// display, and the list never keeps another folder's names.
#include "fixture.h"

#include <sys/stat.h>

using namespace browsertest;
namespace fs = std::filesystem;

namespace {

using FolderFaultTest = BrowserFixture;

constexpr const char* kNotFoundText = "ﾌｧｲﾙが見つかりません.";
constexpr const char* kDeniedText = "ﾌｧｲﾙへのｱｸｾｽが拒否されました.";

// The window shows an empty list for its folder: count 0, every slot cleared.
void ExpectEmptyPage(TImageForm* form, const std::vector<std::string>& panes,
                     const std::vector<std::string>& labels) {
    EXPECT_EQ(form->FileListBox1->Count(), 0);
    EXPECT_EQ(form->FileListBox1->FileName(), "");
    EXPECT_EQ(form->StatusBar1->Panels()->Items(0)->Text(), "File count = 0");
    EXPECT_FALSE(form->ScrollBar1->Enabled());
    EXPECT_EQ(panes, std::vector<std::string>(kSlotCount, ""));
    EXPECT_EQ(labels, std::vector<std::string>(kSlotCount, kNoFileText));
}

struct StartCase {
    const char* name;
    // Prepares the start folder (the working directory) and returns the folder the directory
    // list should stand at.
    std::function<fs::path(const fs::path& folder)> spoil;
    const char* error;
};

TEST_F(FolderFaultTest, StartedInAFolderThatCannotBeReadShowsTheErrorAndAnEmptyPage) {
    const StartCase cases[] = {
        {"deleted",
         [](const fs::path& folder) {
             fs::remove_all(folder);
             return folder.parent_path(); // the nearest folder that is there
         },
         kNotFoundText},
        {"entered but not listed",
         [](const fs::path& folder) {
             fs::permissions(folder,
                             fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
             return folder;
         },
         kDeniedText},
        {"not to be entered",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::owner_all);
             return folder;
         },
         kDeniedText},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("start-") + c.name, 14);
        fs::current_path(folder);
        const fs::path expectedDirectoryList = c.spoil(folder);
        boxes_.clear();
        {
            ScopedUnprivileged user;
            if (!user.Holds()) GTEST_SKIP() << "root could not act as an unprivileged user";
            OpenHere();
        }
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{c.error});
        ExpectEmptyPage(form_.get(), PaneNames(), LabelTexts());
        EXPECT_EQ(form_->FileListBox1->Directory(), folder.string());
        EXPECT_EQ(form_->DirectoryListBox1->Directory(), expectedDirectoryList.string());
        form_.reset();
        fs::current_path(root_);
    }
}

TEST_F(FolderFaultTest, EnteringAFolderThatCannotBeListedLeavesNoOldName) {
    TImageForm* form = Open(Folder("twenty", 20));
    const fs::path locked = Folder("locked", 5);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    boxes_.clear();
    {
        ScopedUnprivileged user;
        if (!user.Holds()) GTEST_SKIP() << "root could not act as an unprivileged user";
        AsFromEventLoop([&] { form->DirectoryListBox1->SetDirectory(locked.string()); });
    }
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{kDeniedText});
    EXPECT_EQ(form->FileListBox1->Directory(), locked.string());
    EXPECT_EQ(form->DirectoryListBox1->Directory(), locked.string());
    ExpectEmptyPage(form, PaneNames(), LabelTexts());
}

TEST_F(FolderFaultTest, AMaskChangeOnAVanishedFolderEmptiesTheListAndCanBeTriedAgain) {
    const fs::path folder = Folder("pics", 20);
    TImageForm* form = Open(folder);
    fs::remove_all(folder);
    boxes_.clear();
    AsFromEventLoop([&] { form->FilterComboBox1->Choose(1); }); // the bitmaps alone
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{kNotFoundText});
    ExpectEmptyPage(form, PaneNames(), LabelTexts());

    // The folder is back: choosing the same entry again reads it.
    Folder("pics", 3);
    boxes_.clear();
    AsFromEventLoop([&] { form->FilterComboBox1->Choose(1); });
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(form->FileListBox1->Count(), 3);
    EXPECT_EQ(form->StatusBar1->Panels()->Items(0)->Text(), "File count = 3");
    EXPECT_EQ(PaneNames(), Expected(0, 2));
}

} // namespace
