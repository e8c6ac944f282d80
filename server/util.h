// Small helpers shared by the server: texts, numbers, time, JSON output, digests, versions.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drovana::server {

// Insertion-ordered objects, so answers keep the key order the client documents.
using json = nlohmann::ordered_json;

std::int64_t nowSeconds();
std::string trim(const std::string& s);
std::string toLower(std::string s);
// Number of Unicode code points (invalid bytes count one each).
size_t utf8Length(const std::string& s);
// Parses a whole decimal integer (leading/trailing blanks allowed); nothing on any other text.
std::optional<std::int64_t> parseInt(const std::string& s);
// JSON text that never throws on invalid UTF-8 (bad bytes become U+FFFD).
std::string dumpJson(const json& j);
std::string md5File(const std::string& path);
std::string hexEncode(const unsigned char* p, size_t n);
// Numeric dotted comparison; a build suffix after "+" is ignored. Missing parts count as 0,
// a non-numeric part counts as 0. Returns <0, 0, >0.
int compareVersions(const std::string& a, const std::string& b);
bool isValidVersion(const std::string& v);
std::string humanSize(std::uint64_t bytes);
std::vector<std::string> split(const std::string& s, char sep);
// What a client sent, fit to quote in a message: at most `maxChars` code points (then "…"), with
// control and direction-changing characters and invalid bytes shown as "?".
std::string excerpt(const std::string& s, size_t maxChars = 32);

} // namespace drovana::server
