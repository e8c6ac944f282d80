// Account names as people see them: one spelling per name (Unicode NFC), nothing invisible or
// direction-changing in it, and the case-folded form that identifies an account.
#pragma once

#include <optional>
#include <string>

namespace drovana::server {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& s);

// The NFC form of an account name, or nothing when it is not valid UTF-8 or holds a control,
// format (zero-width, bidirectional), separator or unassigned character.
std::optional<std::string> normalizedAccountName(const std::string& name);

// The key under which an account name is unique: its NFC form with A-Z folded to a-z (the same
// folding the database applies to existing names).
std::string accountKey(const std::string& normalizedName);

} // namespace drovana::server
