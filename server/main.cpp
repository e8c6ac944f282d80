// drovana-server: entry point; the commands live in commands.cpp.
#include "commands.h"

#include <sodium.h>

#include <iostream>

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        std::cerr << "drovana-server: cannot initialise libsodium\n";
        return 1;
    }
    return drovana::server::runCommand(std::vector<std::string>(argv + 1, argv + argc));
}
