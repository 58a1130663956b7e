#include "lv2_version.h"

#include <vector>

namespace {

// The whole numbers of "a.b.c" (one to three of them, digits only), or none.
std::vector<long long> version_numbers(const std::string& text)
{
    std::vector<long long> numbers;
    size_t at = 0;
    while (numbers.size() < 3) {
        size_t end = at;
        long long number = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - at < 10)
            number = number * 10 + (text[end++] - '0');
        if (end == at) return {};
        numbers.push_back(number);
        if (end == text.size()) return numbers;
        if (text[end] != '.') return {};
        at = end + 1;
    }
    return {};  // a fourth part, or something after the third
}

}  // namespace

bool lv2_version(const std::string& text, Lv2Version* version)
{
    std::vector<long long> numbers = version_numbers(text);
    if (numbers.empty()) return false;
    numbers.resize(3, 0);
    const long long major = numbers[0], minor = numbers[1], micro = numbers[2];
    if (major >= 1000000 || minor >= 1000 || micro >= 1000000000) return false;
    version->minor = static_cast<int>(2 + 2 * (1000 * major + minor));
    version->micro = static_cast<int>(2 * micro);
    return true;
}
