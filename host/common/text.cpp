/*
 * Converts between text and numbers, compares names loosely and repairs byte strings that are not
 * UTF-8. The parsers answer nothing instead of throwing, so callers word their own errors.
 * parse_number and parse_integer demand that the whole text is consumed, while leading_number
 * accepts whatever follows the number. valid_utf8 walks its text one sequence at a time, with
 * utf8_sequence_length deciding how far each step goes.
 */
#include "text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::optional<double> parse_number(const std::string& text)
{
    // strtod would skip leading blanks by itself, so they are refused here; trailing ones fail the
    // end check below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Comparing with size() also refuses text with a NUL inside, where strtod stops early;
    // isfinite refuses "inf" and "nan", which strtod accepts.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> parse_integer(const std::string& text)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return value;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

namespace {

std::string trimmed_lower(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string result = text.substr(begin, end - begin);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

}  // namespace

bool same_text(const std::string& a, const std::string& b) { return trimmed_lower(a) == trimmed_lower(b); }

// Takes the highest byte first: 0x41424344 becomes "ABCD". One unprintable byte makes the whole
// answer empty.
std::string fourcc_text(int code)
{
    const auto bits = static_cast<unsigned>(code);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((bits >> shift) & 0xffu);
        if (!std::isprint(static_cast<unsigned char>(c))) return "";
        text += c;
    }
    return text;
}

std::string dbfs_text(double linear)
{
    // Written as a negation so that NaN lands here too. Further down, a level of 0.5 gives -6.02
    // dBFS.
    if (!(linear > 0.0)) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(linear));
    return text;
}

std::optional<double> leading_number(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0.
size_t utf8_sequence_length(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F a
        // surrogate.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
        // U+10FFFF.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else
        return 0;
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
    return length;
}

}  // namespace

std::string valid_utf8(const std::string& text)
{
    std::string result;
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            result += "\xef\xbf\xbd";
            // Only the one byte is given up, so the next is judged afresh: E2 82 41 becomes two
            // U+FFFD and then "A".
            ++at;
        } else {
            result.append(text, at, length);
            at += length;
        }
    }
    return result;
}
