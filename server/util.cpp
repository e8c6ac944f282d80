/*
 * Stateless helpers that turn text, numbers and files into forms the server can compare, send or
 * show. The version functions build on the text ones: split cuts at the dots, and parseInt, which
 * trims first, reads each piece. md5File streams a file through OpenSSL and passes the digest to
 * hexEncode. Failure shows in different ways: parseInt returns nothing, md5File throws when the
 * file cannot be opened, and version comparison reads a bad part as 0.
 */
#include "util.h"

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace drovana::server {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    auto b = s.find_first_not_of(ws);
    // Blank or empty text must leave here: npos as the start position would make substr throw.
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string toLower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped, so the two bytes C3 A9 add one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::optional<std::int64_t> parseInt(const std::string& text) {
    std::string s = trim(text);
    // Eighteen characters, sign included, stay below the int64 limit of about 9.2e18, so the loop
    // below cannot overflow.
    if (s.empty() || s.size() > 18)
        return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    // A sign with no digit after it is not a number.
    if (i >= s.size())
        return std::nullopt;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

std::string dumpJson(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string hexEncode(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: 0xA5 becomes "a5".
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

std::string md5File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::vector<char> buf(1 << 16);
    // The last read usually falls short and ends the stream, but gcount still reports its bytes,
    // so they are hashed before the loop tests the stream again.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0)
            EVP_DigestUpdate(ctx, buf.data(), static_cast<size_t>(in.gcount()));
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    return hexEncode(md, len);
}

// Keeps empty pieces and returns at least one: "" gives one empty string, "1." gives "1" and "".
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        auto p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    return out;
}

namespace {
std::vector<std::int64_t> versionParts(const std::string& v) {
    std::string core = trim(v);
    auto plus = core.find('+');
    if (plus != std::string::npos)
        core = core.substr(0, plus);
    if (!core.empty() && (core[0] == 'v' || core[0] == 'V'))
        core = core.substr(1);
    std::vector<std::int64_t> parts;
    for (auto& p : split(core, '.'))
        parts.push_back(parseInt(p).value_or(0));
    // Dropping trailing zeros makes "v1.2.0+7" and "1.2" both {1, 2}.
    while (!parts.empty() && parts.back() == 0)
        parts.pop_back();
    return parts;
}
} // namespace

int compareVersions(const std::string& a, const std::string& b) {
    auto pa = versionParts(a), pb = versionParts(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Parts compare as numbers, so 1.10 ranks above 1.9.
        std::int64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Stricter than comparison: a leading "v", an empty part as in "1..2" and blanks around a part are
// refused. Text after "+" is neither checked nor counted in the length.
bool isValidVersion(const std::string& v) {
    std::string core = v;
    auto plus = core.find('+');
    if (plus != std::string::npos)
        core = core.substr(0, plus);
    if (core.empty() || core.size() > 40)
        return false;
    for (auto& p : split(core, '.')) {
        auto n = parseInt(p);
        if (!n || *n < 0 || trim(p) != p)
            return false;
    }
    return true;
}

std::string humanSize(std::uint64_t bytes) {
    char buf[64];
    // The unit is chosen before rounding, so 1048575 bytes prints as "1024.0 KB".
    if (bytes >= 1024ull * 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    else if (bytes >= 1024ull * 1024)
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024));
    else if (bytes >= 1024)
        std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(buf, sizeof buf, "%llu B", static_cast<unsigned long long>(bytes));
    return buf;
}

std::string excerpt(const std::string& s, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < s.size();) {
        // Tested only while input remains, so text of exactly maxChars characters gets no
        // ellipsis.
        if (chars == maxChars)
            return out + "…";
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        bool valid = len > 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            valid = (c & 0xC0) == 0x80;
            // Each continuation byte adds six bits: E4 B8 AD builds 0x4, 0x138, then 0x4E2D.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not text either.
        valid = valid && !(len == 2 && cp < 0x80) && !(len == 3 && cp < 0x800) &&
                !(len == 4 && cp < 0x10000) && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
        bool shown = valid && cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) &&
                     !(cp >= 0x202A && cp <= 0x202E) && !(cp >= 0x2066 && cp <= 0x2069) && cp != 0x200E &&
                     cp != 0x200F && cp != 0x061C;
        if (shown)
            out.append(s, i, len);
        else
            out += '?';
        i += valid ? len : 1;
        ++chars;
    }
    return out;
}

} // namespace drovana::server
