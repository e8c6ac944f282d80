// Linux entry point: the arguments arrive split already.
#include "platform.h"
#include "updater.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::unique_ptr<Platform> platform = CreatePlatform();
    return RunUpdater(args, *platform);
}
