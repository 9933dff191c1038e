// A leak of ours, made on purpose for the sanitizer run, which must report it and fail however the
// system libraries' leaks are suppressed. "plain": lost in plain code; "event-loop": lost in a
// handler that Qt's event loop calls, with Qt's frames under it.
#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <string>

namespace {

std::string* volatile lastMade = nullptr;

void LoseAStringOfOurOwn() {
    lastMade = new std::string(100, 'x');
    lastMade = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "event-loop") == 0) {
        QCoreApplication app(argc, argv);
        QTimer::singleShot(0, [] {
            LoseAStringOfOurOwn();
            QCoreApplication::quit();
        });
        return app.exec();
    }
    LoseAStringOfOurOwn();
    return 0;
}
