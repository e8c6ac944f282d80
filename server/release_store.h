// The SQL of releases: the application packages published for the version check.
#pragma once

#include "database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace drovana::server {

struct Release {
    std::string version, notes, file, md5, signature;
    std::int64_t size = 0;
    bool enforce = false;
    std::int64_t publishedAt = 0;
};

class ReleaseStore {
public:
    explicit ReleaseStore(Connection& c) : _c(c) {}

    void add(const Release& release);
    // Every release, in the order they were published.
    std::vector<Release> all();

private:
    Connection& _c;
};

} // namespace drovana::server
