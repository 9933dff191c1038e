// The file-system controls against real folders: what the file list holds, its current index and
// its refusals, when it reads again, and the directory list's moves and failures.
#include "vcl/file_listing.h"
#include "vcl/filectrl.h"
#include "vcl/forms.h"
#include "vcl/sysutils.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder under the temp directory, named by process id and test name so
// runs and tests do not collide. It holds a folder matching "*.bmp", a plain folder, a hidden
// folder, six files (one hidden, mixed-case extensions), a link to c.jpg and a link to nothing.
class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("zorvane-filectrl-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears what a crashed earlier run with the same name left behind.
        fs::remove_all(root);
        fs::create_directories(root / "sub.bmp"); // a folder whose name matches the mask
        fs::create_directories(root / "Photos");
        fs::create_directories(root / ".cache");
        for (const char* name : {"b.BMP", "A.bmp", "c.jpg", "x.txt", ".hidden.bmp", "Ba.bmp"})
            std::ofstream(root / name) << "x";
        fs::create_symlink(root / "c.jpg", root / "link.jpg");
        fs::create_symlink(root / "missing", root / "dangling.jpg");
        // The working directory is saved because a file-list read changes it. TearDown must
        // restore it before the folder is removed.
        previous = fs::current_path();
        // The controls each test creates with new get this form as their owner.
        form = std::make_unique<TForm>(nullptr);
    }
    void TearDown() override {
        // The form goes first, before the working directory returns and the folder is removed
        // beneath its controls.
        form.reset();
        fs::current_path(previous);
        fs::remove_all(root);
    }
    std::string Root() const { return root.string(); }

    fs::path root, previous;
    std::unique_ptr<TForm> form;
};

// This copies the list's items in index order, for comparing whole contents.
std::vector<std::string> Entries(const TFileListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i));
    return names;
}

TEST_F(FolderFixture, FileListHoldsPlainVisibleMatchingFilesSortedWithoutCase) {
    auto* list = new TFileListBox(form.get());
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    // Three patterns are joined by ';' and matched without regard to case: "*.JPG" picks up c.jpg
    // and link.jpg. b.BMP matches both "*.bmp" and "b*".
    list->SetMask("*.bmp;*.JPG;b*");
    list->SetDirectory(Root());
    // b.BMP matches two patterns and is listed once; the folder sub.bmp, the hidden file, the
    // text file and the dangling link are not listed; a link to a file is.
    EXPECT_EQ(Entries(*list),
              (std::vector<std::string>{"A.bmp", "b.BMP", "Ba.bmp", "c.jpg", "link.jpg"}));
    // After a read no file is current: the index is -1 and FileName is empty.
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->FileName(), "");
    EXPECT_EQ(fs::current_path(), root) << "a read makes the folder the working directory";
    EXPECT_EQ(changes, 2) << "one read for the mask, one for the folder";
}

TEST_F(FolderFixture, ReadsAgainOnlyForADifferentFolderOrMask) {
    auto* list = new TFileListBox(form.get());
    list->SetDirectory(Root());
    list->SetMask("*.bmp");
    // OnChange is attached only after the setup reads, so those reads are not counted.
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    list->SetMask("*.bmp");
    list->SetDirectory(Root());
    EXPECT_EQ(changes, 0);
    // The comparison is a plain string one, even though matching ignores case.
    list->SetMask("*.BMP"); // differs as a string
    EXPECT_EQ(changes, 1);
    std::ofstream(root / "new.bmp") << "x";
    // Update reads again even though neither folder nor mask changed. It reports the read through
    // OnChange.
    list->Update();
    EXPECT_EQ(changes, 2);
    // The count is four: A.bmp, b.BMP, Ba.bmp and new.bmp. The folder sub.bmp and .hidden.bmp stay
    // out.
    EXPECT_EQ(list->Count(), 4);
}

TEST_F(FolderFixture, CurrentIndexRefusalsNeverNotify) {
    auto* list = new TFileListBox(form.get());
    list->SetMask("*.bmp");
    list->SetDirectory(Root()); // A.bmp, b.BMP, Ba.bmp
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    // Each pair is the value set and the index expected afterwards. With three entries, 3 and 99
    // are refused and the index stays 1; -1 clears it; -2 is refused and leaves -1.
    const std::pair<int, int> steps[] = {{1, 1},  {1, 1},   {3, 1} /* count: refused */,
                                         {99, 1}, {-1, -1}, {-2, -1} /* refused */,
                                         {2, 2},  {0, 0}};
    for (const auto& [set, expected] : steps) {
        list->SetItemIndex(set);
        EXPECT_EQ(list->ItemIndex(), expected) << "after setting " << set;
    }
    // Neither accepted nor refused index changes fire OnChange.
    EXPECT_EQ(changes, 0);
    list->SetItemIndex(1);
    // FileName joins the directory and the current item with '/'.
    EXPECT_EQ(list->FileName(), Root() + "/b.BMP");
    list->SetTag(-7);
    EXPECT_EQ(list->Tag(), -7);
}

TEST_F(FolderFixture, DirectoryListMovesThenFileListReadsThenItsOwnChangeRuns) {
    auto* files = new TFileListBox(form.get());
    auto* dirs = new TDirectoryListBox(form.get());
    auto* label = new TLabel(form.get());
    dirs->SetFileList(files);
    dirs->SetDirLabel(label);
    std::vector<std::string> order;
    files->OnChange = [&](TObject*) { order.push_back("file list " + files->Directory()); };
    dirs->OnChange = [&](TObject*) { order.push_back("directory list " + dirs->Directory()); };
    // One call moves the directory list, the linked file list reads the new folder first, and then
    // the directory list's own OnChange runs. The label shows the new path.
    dirs->SetDirectory(Root());
    EXPECT_EQ(order, (std::vector<std::string>{"file list " + Root(), "directory list " + Root()}));
    EXPECT_EQ(label->Caption(), Root());

    // The rows: the path from the root down, then the visible subfolders.
    std::vector<std::string> rows;
    for (int i = 0; i < dirs->Count(); ++i)
        rows.push_back(dirs->GetItemPath(i));
    // PathChain gives the chain from the file-system root down to Root. Then come the visible
    // subfolders in order: .cache is hidden, and sub.bmp is listed here although the file list
    // left it out.
    std::vector<std::string> expected = PathChain(Root());
    expected.push_back(Root() + "/Photos");
    expected.push_back(Root() + "/sub.bmp");
    EXPECT_EQ(rows, expected);

    order.clear();
    dirs->SetDirectory(Root()); // the present directory: nothing
    // An empty path is ignored as well, so no handler runs for either call.
    dirs->SetDirectory("");
    EXPECT_TRUE(order.empty());
    // Opening a row moves the linked file list too.
    dirs->OpenRow(dirs->Count() - 2); // Photos
    EXPECT_EQ(dirs->Directory(), Root() + "/Photos");
    EXPECT_EQ(files->Directory(), Root() + "/Photos");
    // The last chain entry is Root's own row, so the one before it is its parent.
    dirs->OpenRow(static_cast<int>(PathChain(Root()).size()) - 2); // one level up
    EXPECT_EQ(dirs->Directory(), root.parent_path().string());
}

TEST_F(FolderFixture, AFolderThatCannotBeEnteredRaisesTheFileErrorAndNothingMoves) {
    auto* dirs = new TDirectoryListBox(form.get());
    dirs->SetDirectory(Root());
    struct Case {
        std::string path;
        int code;
        const char* text;
    };
    // A missing path raises code 2, and a path naming a file raises code 3. Each comes with its
    // own message.
    const Case cases[] = {
        {Root() + "/gone", 2, "ﾌｧｲﾙが見つかりません"},
        {Root() + "/x.txt", 3, "不正なﾌｧｲﾙ名です"},
    };
    for (const Case& c : cases) {
        try {
            dirs->SetDirectory(c.path);
            ADD_FAILURE() << c.path << " was entered";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code);
            EXPECT_EQ(error.Message(), c.text);
        }
        // After each failure the list stays where it was.
        EXPECT_EQ(dirs->Directory(), Root());
    }
}

TEST_F(FolderFixture, DirectoryRowsAreSixteenPixelsAndTheHeightIsWholeRows) {
    auto* dirs = new TDirectoryListBox(form.get());
    dirs->SetParent(form.get());
    dirs->SetItemHeight(16);
    // A two-pixel sunken edge on each side; the inside drops to whole rows of 16.
    EXPECT_EQ(dirs->List()->frameWidth(), 2);
    // The inside is the asked height less 4 for the edges, rounded down to whole rows of 16. For
    // example, 243 gives 239, which is 14 rows or 224, plus 4 is 228; 244 gives 240, exactly 15
    // rows, so 244.
    const std::pair<int, int> heights[] = {
        {228, 228}, {230, 228}, {243, 228}, {244, 244}, {36, 36}};
    for (const auto& [asked, expected] : heights) {
        SCOPED_TRACE(asked);
        dirs->SetBounds(-1, 26, 127, asked);
        EXPECT_EQ(dirs->Height(), expected);
    }
    // Each row's size hint carries the item height that was set.
    EXPECT_EQ(dirs->List()->item(0)->sizeHint().height(), 16);
}

TEST_F(FolderFixture, DriveBoxMovesTheDirectoryListToTheDrivesLastDirectory) {
    auto* dirs = new TDirectoryListBox(form.get());
    auto* drives = new TDriveComboBox(form.get());
    drives->SetDirList(dirs);
    dirs->SetDirectory(Root());
    // The box's drive is the one Root lies on, and the class remembers Root as the last directory
    // visited there.
    EXPECT_EQ(DriveOf(Root()), drives->Drive());
    EXPECT_EQ(TDriveComboBox::LastDirectoryOn(DriveOf(Root())), Root());
    // Choosing the drive already selected leaves the directory list where it is.
    drives->SetDrive(drives->Drive()); // already selected: nothing
    EXPECT_EQ(dirs->Directory(), Root());
}

TEST_F(FolderFixture, FilterBoxSetsTheFileListsMaskAndFallsBackToItsLastEntry) {
    auto* files = new TFileListBox(form.get());
    files->SetDirectory(Root());
    auto* filter = new TFilterComboBox(form.get());
    // Descriptions and masks alternate with '|', giving three entries. The first entry is selected
    // when the filter is set.
    filter->SetFilter("All|*.bmp;*.jpg|Jpeg (*.jpg)|*.jpg|ICON file (*.ico)|*.ico");
    filter->SetFileList(files);
    EXPECT_EQ(filter->Count(), 3);
    EXPECT_EQ(filter->ItemIndex(), 0);
    EXPECT_EQ(filter->Mask(), "*.bmp;*.jpg");

    int reads = 0;
    files->OnChange = [&](TObject*) { ++reads; };
    // Choosing an entry sets the file list's mask, which reads once.
    filter->Choose(1);
    EXPECT_EQ(files->Mask(), "*.jpg");
    EXPECT_EQ(reads, 1);
    filter->Choose(1); // the same mask: no read
    EXPECT_EQ(reads, 1);

    // Out-of-range indexes (3 is the count, -1 and 20) leave ItemIndex at -1 until Mask is read.
    // Mask then falls back to the last entry and selects it, so the order of the two reads
    // matters.
    for (int outside : {3, -1, 20}) {
        filter->SetItemIndex(outside);
        EXPECT_EQ(filter->ItemIndex(), -1);
        EXPECT_EQ(filter->Mask(), "*.ico");
        EXPECT_EQ(filter->ItemIndex(), 2);
    }
}

} // namespace
