/*
 * Implements a file list, a folder list, a drive combo and a filter combo that work together as a
 * set of file-picking controls. When the folder list enters a folder, it updates its linked file
 * list and label and records that folder under its drive. A drive choice moves the linked folder
 * list to the last folder remembered on that drive, and a filter choice passes its mask to the
 * linked file list. Folder changes go through EnterDirectory, so they also move the process's
 * working directory. Errors from the file system reach the caller after the control has been put
 * back into a consistent state.
 */
#include "vcl/filectrl.h"

#include "vcl/file_listing.h"
#include "vcl/sysutils.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <map>

namespace vcl {

namespace {

// The last folder part of a path, "/" for the root.
std::string LastPart(const std::string& path) {
    // The root is returned whole because cutting after its only slash would leave an empty name.
    if (path == "/") return path;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr int kIndentPerLevel = 8; // pixels a folder row is indented per level below the root

} // namespace

// ---------------------------------------------------------------------------------------------
// TFileListBox

TFileListBox::TFileListBox(TComponent* owner)
    : TWrappedControl(owner), directory_(LastKnownWorkingDirectory()), list_(new QListWidget) {
    Wrap(list_);
}

void TFileListBox::SetDirectory(const std::string& directory) {
    // Exact comparison: on this file system two names differing in case are two folders.
    if (directory == directory_) return;
    // EnterDirectory raises before directory_ changes, so a folder that cannot be entered leaves
    // the list as it was. On success the list keeps the system's spelling of the folder.
    directory_ = EnterDirectory(directory);
    Update();
}

void TFileListBox::SetMask(const std::string& mask) {
    // Setting the same mask again rereads the folder only when the last read failed, which gives a
    // way to retry.
    if (mask == mask_ && !readFailed_) return;
    mask_ = mask;
    Update();
}

void TFileListBox::Update() {
    std::exception_ptr failure;
    try {
        // The folder is entered again on every update, so the working directory follows the list,
        // and a folder removed since the last read shows up as a failure.
        directory_ = EnterDirectory(directory_);
        items_ = ListMatchingFiles(directory_, mask_);
    } catch (...) {
        // No name of the folder read before may stay, joined to this one.
        failure = std::current_exception();
        items_.clear();
    }
    readFailed_ = failure != nullptr;
    // The selection is cleared on every reload, since the rows may have changed.
    itemIndex_ = -1;
    ShowItems();
    // The rows are shown and listeners are told before the error is rethrown, so they see the
    // emptied list.
    Change();
    if (failure) std::rethrow_exception(failure);
}

void TFileListBox::ShowItems() {
    // A hidden list (the browser's) never draws its rows; they are made when it is first shown.
    list_->clear();
    shownItems_ = isVisible();
    if (!shownItems_) return;
    for (const std::string& name : items_)
        list_->addItem(ShownText(name));
    list_->setCurrentRow(itemIndex_);
}

void TFileListBox::showEvent(QShowEvent* event) {
    TWrappedControl::showEvent(event);
    if (!shownItems_) ShowItems();
}

void TFileListBox::SetItemIndex(int index) {
    if (index == itemIndex_) return;
    // The valid range is -1 to Count()-1, where -1 clears the selection.
    if (index < -1 || index >= Count()) return; // refused: the current entry stays
    itemIndex_ = index;
    // When the rows are not yet built, ShowItems applies itemIndex_ once the list is shown.
    if (shownItems_) list_->setCurrentRow(index);
}

std::string TFileListBox::FileName() const {
    if (itemIndex_ < 0) return {};
    return JoinPath(directory_, items_[itemIndex_]);
}

std::string TFileListBox::Drive() const {
    // Reads the mount table on every call.
    return DriveOf(directory_);
}

void TFileListBox::Change() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TDirectoryListBox

namespace {

class DirectoryListWidget : public QListWidget {
public:
    explicit DirectoryListWidget(TDirectoryListBox* owner) : owner_(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return or Enter on a row opens that folder instead of the list's default key handling.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentRow() >= 0) {
            owner_->OpenRow(currentRow());
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        // The list's own handling runs first. Only a double-click that lands on a row opens it;
        // one on empty space does nothing.
        if (QListWidgetItem* item = itemAt(event->position().toPoint())) owner_->OpenRow(row(item));
    }

private:
    TDirectoryListBox* owner_;
};

// Maps each drive's mount point to the last folder entered on it, shared by every control in the
// process.
std::map<std::string, std::string>& LastDirectories() {
    static std::map<std::string, std::string> last;
    return last;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* owner)
    : TWrappedControl(owner), directory_(NearestExistingFolder(LastKnownWorkingDirectory())),
      list_(new DirectoryListWidget(this)) {
    Wrap(list_);
    list_->setUniformItemSizes(true);
    // The classic sunken edge, two pixels on each side, which the whole-rows height counts with:
    // 228 pixels hold a 224-pixel inside of 14 rows of 16.
    list_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Records the starting folder so a drive combo can return to it later.
    TDriveComboBox::RememberDirectory(directory_);
    BuildList();
}

void TDirectoryListBox::SetDirLabel(TLabel* label) {
    dirLabel_ = label;
    // The label shows the current folder at once and is updated on every later change.
    if (dirLabel_) dirLabel_->SetCaption(directory_);
}

void TDirectoryListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    BuildList();
    // Reapplies the current bounds so the height snaps to whole rows of the new row height.
    SetBounds(Left(), Top(), Width(), Height());
}

void TDirectoryListBox::SetBounds(int left, int top, int width, int height) {
    // Whole rows only: the height drops to the last row that fits.
    const int frame = 2 * list_->frameWidth();
    // With 16-pixel rows and a 4-pixel frame total, a height of 230 gives 226/16 = 14 rows, so
    // 14*16+4 = 228. A row height of zero, or a height no larger than the frame, is kept as given.
    if (itemHeight_ > 0 && height > frame)
        height = (height - frame) / itemHeight_ * itemHeight_ + frame;
    TWrappedControl::SetBounds(left, top, width, height);
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
    if (directory.empty() || directory == directory_) return;
    const std::string entered = EnterDirectory(directory);
    // Comparing after EnterDirectory catches another spelling of the same folder, such as "/tmp/"
    // for "/tmp".
    if (entered == directory_) return;
    directory_ = entered;
    TDriveComboBox::RememberDirectory(directory_);
    BuildList();
    if (fileList_) fileList_->SetDirectory(directory_);
    if (dirLabel_) dirLabel_->SetCaption(directory_);
    if (OnChange) OnChange(this);
}

std::string TDirectoryListBox::GetItemPath(int index) const {
    // at() raises std::out_of_range for an index outside the rows.
    return paths_.at(index);
}

void TDirectoryListBox::OpenRow(int index) {
    // An index outside the rows is ignored.
    if (index >= 0 && index < Count()) SetDirectory(paths_[index]);
}

void TDirectoryListBox::BuildList() {
    // The first chainLength_ rows are the folders from the root down to the current one; the
    // remaining rows are its subfolders.
    paths_ = PathChain(directory_);
    chainLength_ = static_cast<int>(paths_.size());
    std::vector<std::string> subfolders;
    try {
        subfolders = ListSubdirectories(directory_);
    } catch (const Exception&) {
        // A folder that can be entered but not listed shows no subfolders.
    }
    for (const std::string& name : subfolders)
        paths_.push_back(JoinPath(directory_, name));

    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    list_->clear();
    for (int i = 0; i < Count(); ++i) {
        const bool onChain = i < chainLength_;
        // A chain row is indented by its level below the root. Every subfolder sits one level
        // below the current folder, which is the last chain row.
        const int depth = onChain ? i : chainLength_;
        auto* item =
            new QListWidgetItem(onChain ? open : closed, QString(depth * kIndentPerLevel / 4, ' ') +
                                                             ShownText(LastPart(paths_[i])));
        // The fixed row height is what SetBounds rounds the control's height to.
        item->setSizeHint(QSize(0, itemHeight_));
        list_->addItem(item);
    }
    // Selects the current folder, the last row of the chain.
    list_->setCurrentRow(chainLength_ - 1);
}

// ---------------------------------------------------------------------------------------------
// TDriveComboBox

std::string TDriveComboBox::LastDirectoryOn(const std::string& drive) {
    const auto it = LastDirectories().find(drive);
    // A drive with no remembered folder sends the list to the drive's own mount point.
    return it == LastDirectories().end() ? drive : it->second;
}

void TDriveComboBox::RememberDirectory(const std::string& directory) {
    // Keyed by the mount point that holds the folder, so each drive remembers only its latest
    // folder.
    LastDirectories()[DriveOf(directory)] = directory;
}

TDriveComboBox::TDriveComboBox(TComponent* owner)
    : TWrappedControl(owner), drives_(MountPoints()), combo_(new QComboBox) {
    Wrap(combo_);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const std::string& drive : drives_)
        combo_->addItem(icon, ShownText(drive));
    // Starts on the drive that holds the working directory.
    drive_ = DriveOf(LastKnownWorkingDirectory());
    Select(drive_);
    QObject::connect(combo_, &QComboBox::activated, [this](int index) {
        if (index < 0 || index >= static_cast<int>(drives_.size())) return;
        const std::string previous = drive_;
        try {
            SetDrive(drives_[index]);
        } catch (...) {
            // The drive could not be entered: the box shows the drive still in use.
            drive_ = previous;
            Select(previous);
            throw;
        }
    });
}

void TDriveComboBox::Select(const std::string& drive) {
    // A drive that is not in the list leaves the shown row unchanged.
    for (size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i] == drive) combo_->setCurrentIndex(static_cast<int>(i));
}

void TDriveComboBox::SetDrive(const std::string& drive) {
    if (drive == drive_) return;
    // An unknown drive is appended both to drives_ and as a new row, so the indexes stay aligned.
    if (std::find(drives_.begin(), drives_.end(), drive) == drives_.end()) {
        drives_.push_back(drive);
        combo_->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon),
                        ShownText(drive));
    }
    drive_ = drive;
    Select(drive);
    // drive_ has already changed when this line raises; the activated handler restores it.
    if (dirList_) dirList_->SetDirectory(LastDirectoryOn(drive));
}

// ---------------------------------------------------------------------------------------------
// TFilterComboBox

TFilterComboBox::TFilterComboBox(TComponent* owner)
    : TWrappedControl(owner), combo_(new QComboBox) {
    Wrap(combo_);
    QObject::connect(combo_, &QComboBox::activated, [this](int index) { Choose(index); });
}

void TFilterComboBox::SetFilter(const std::string& filter) {
    filter_ = filter;
    masks_.clear();
    combo_->clear();
    size_t start = 0;
    std::vector<std::string> parts;
    // Splits the filter on "|" into alternating description and mask. "Text|*.txt|All|*.*" gives
    // two rows, and a trailing unpaired part is dropped.
    while (start <= filter.size()) {
        const size_t bar = std::min(filter.find('|', start), filter.size());
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        combo_->addItem(QString::fromStdString(parts[i]));
        masks_.push_back(parts[i + 1]);
    }
    combo_->setCurrentIndex(masks_.empty() ? -1 : 0);
}

int TFilterComboBox::ItemIndex() const {
    return combo_->currentIndex();
}

void TFilterComboBox::SetItemIndex(int index) {
    // An index out of range clears the selection.
    combo_->setCurrentIndex(index >= 0 && index < Count() ? index : -1);
}

std::string TFilterComboBox::Items(int index) const {
    return combo_->itemText(index).toStdString();
}

std::string TFilterComboBox::Mask() {
    // With no masks, every file matches.
    if (masks_.empty()) return "*.*";
    // With no row selected, the last row is selected as a side effect and its mask is used.
    if (ItemIndex() < 0) SetItemIndex(Count() - 1);
    return masks_[ItemIndex()];
}

void TFilterComboBox::Choose(int index) {
    SetItemIndex(index);
    // The linked file list rereads its folder with the chosen mask before OnChange runs.
    if (fileList_) fileList_->SetMask(Mask());
    if (OnChange) OnChange(this);
}

} // namespace vcl
