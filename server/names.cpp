/*
 * Turns a raw account name into its NFC spelling, and that spelling into the key that identifies
 * the account. The bytes are checked first because ICU's fromUTF8() puts U+FFFD in place of
 * malformed input instead of failing. Characters are screened after normalisation, so the text
 * that is judged is the text that is returned, and accountKey() expects that result, not raw
 * input.
 */
#include "names.h"

#include "util.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace drovana::server {

bool isValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    std::int32_t len = static_cast<std::int32_t>(s.size()), i = 0;
    // ICU offsets are signed 32-bit, so this limit keeps the length and the index in range.
    if (s.size() > 1u << 30)
        return false;
    while (i < len) {
        UChar32 c;
        U8_NEXT(p, i, len, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::optional<std::string> normalizedAccountName(const std::string& name) {
    if (!isValidUtf8(name))
        return std::nullopt;
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
    if (U_FAILURE(err))
        return std::nullopt;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString normal = nfc->normalize(text, err);
    if (U_FAILURE(err))
        return std::nullopt;
    // Walks code points, not UTF-16 units: one above U+FFFF takes two units, and its halves must
    // not be judged as U_SURROGATE.
    for (std::int32_t i = 0; i < normal.length();) {
        UChar32 c = normal.char32At(i);
        switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR: // zero-width characters, bidirectional marks, overrides and isolates
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_UNASSIGNED:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
            return std::nullopt;
        default:
            break;
        }
        i += U16_LENGTH(c);
    }
    std::string out;
    normal.toUTF8String(out);
    return out;
}

std::string accountKey(const std::string& normalizedName) {
    return toLower(normalizedName);
}

} // namespace drovana::server
