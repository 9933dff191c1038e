// Runs settings-store operations named on its command line and prints one line for each:
// "ok <text>" or "failed <message>". Tests run it as an unprivileged user, where file permissions
// hold that the test process (root on the CI machine) would pass through.
//
//   store_probe load 1 save 3 /new/dir
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/settings_store.h"
#include "vcl/sysutils.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string operation = argv[i];
        try {
            if (operation == "load" && i + 1 < argc) {
                const std::string text = settings::LoadDirectory(std::atoi(argv[++i]));
                std::printf("ok %s\n", text.c_str());
            } else if (operation == "save" && i + 2 < argc) {
                const int slot = std::atoi(argv[++i]);
                const std::string text = settings::SaveDirectory(slot, argv[++i]);
                std::printf("ok %s\n", text.c_str());
            } else {
                std::fprintf(stderr, "usage: store_probe {load SLOT | save SLOT DIR}...\n");
                return 2;
            }
        } catch (const vcl::Exception& e) {
            std::printf("failed %s\n", e.Message().c_str());
        }
    }
    return 0;
}
