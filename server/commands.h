// The operator commands of drovana-server (serve, init, import, user, set, publish).
#pragma once

#include <string>
#include <vector>

namespace drovana::server {

int runCommand(const std::vector<std::string>& args);

} // namespace drovana::server
