// The program's entry point: the splash window, the start folder given on the command line, the
// six windows in their fixed order, and the message loop until the browser window closes.
#include "shell/program_icon.h"
#include "shell/program_windows.h"
#include "shell/splash1.h"
#include "shell/start_folder.h"
#include "vcl/forms.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

int main(int argc, char** argv) {
    vcl::TQtApplication app(argc, argv);
    // The windows' face is made to the metrics of this proportional Japanese face.
    QFont::insertSubstitutions("ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ProgramIconImage())));
    QGuiApplication::setDesktopFileName("zorvane");

    ShowSplash();
    QPointer<TSplashWindow> splash(SplashWindow);

    // zorvane [FOLDER | FILE]: the browser starts in the folder, or in the file's folder. A path
    // that cannot be used is reported and the program starts as without it.
    if (argc > 1) {
        try {
            EnterStartFolder(argv[1]);
        } catch (...) {
            vcl::Application->HandleException();
        }
    }

    CreateProgramWindows();
    vcl::Application->Run();

    delete splash.data(); // when it never lost the activation
    return 0;
}
