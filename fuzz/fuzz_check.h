// What every harness shares: a check that stops the run in any build (assert() is gone in release
// builds, and the replay tests run those), and a private temporary folder removed at exit.
#pragma once

#include <string>

namespace drovana::fuzz {

// Prints `what` and aborts when `ok` is false: the fuzzer keeps the input, the replay test fails.
void check(bool ok, const std::string& what);

// A new empty folder under $TMPDIR (or /tmp), removed when the process exits normally.
std::string scratchFolder(const char* purpose);

} // namespace drovana::fuzz
