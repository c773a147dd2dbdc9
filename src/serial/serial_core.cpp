#include "serial/serial_core.h"

#include "platform/run_error.h"

#include <limits>

namespace tarvosk::serial {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void typeMismatch()
{
    throw RunError(errTypeMismatch, "Type mismatch");
}

} // namespace

std::string hexToken(std::uint8_t byte)
{
    return std::string{kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

void appendToken(std::string& sequence, std::uint8_t byte)
{
    const char group[3] = {'-', kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
    sequence.append(group, sizeof group);
}

std::string settingsString(std::string_view speed, std::string_view parity, std::string_view data)
{
    std::string s;
    s.reserve(speed.size() + data.size() + 6);
    s.append(speed).append(",").append(parity.substr(0, 1)).append(",").append(data).append(",1");
    return s;
}

std::string settingsString(std::string_view speed, char parity, std::string_view data)
{
    return settingsString(speed, parity != '\0' ? std::string_view(&parity, 1) : std::string_view(), data);
}

void splitTokens(std::string_view frame, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    std::size_t from = 0;
    for (std::size_t at; (at = frame.find('-', from)) != std::string_view::npos; from = at + 1) {
        tokens.push_back(frame.substr(from, at - from));
    }
    tokens.push_back(frame.substr(from));
}

std::vector<std::string_view> splitTokens(std::string_view frame)
{
    std::vector<std::string_view> tokens;
    splitTokens(frame, tokens);
    return tokens;
}

std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index)
{
    if (index >= tokens.size()) {
        throw RunError(errSubscript, "Subscript out of range");
    }
    return tokens[index];
}

int integerValue(std::string_view token)
{
    if (token.empty()) {
        typeMismatch();
    }
    long long value = 0;
    for (char c : token) {
        if (!isDigit(c)) {
            typeMismatch();
        }
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max()) {
            throw RunError(6, "Overflow");
        }
    }
    return static_cast<int>(value);
}

std::string decimalValue(std::string_view token)
{
    return std::to_string(integerValue(token));
}

int leadingDigitsValue(std::string_view token)
{
    int value = 0;
    for (char c : token) {
        if (!isDigit(c)) {
            break;
        }
        // Saturates instead of overflowing: only "greater than 24" is ever asked of it.
        value = value > (std::numeric_limits<int>::max() - 9) / 10 ? std::numeric_limits<int>::max()
                                                                   : value * 10 + (c - '0');
    }
    return value;
}

// ---------------------------------------------------------------------------------------------------------
// The matcher. Every element but "*" stands for exactly one byte, so it is kept as the set of bytes it
// accepts, and the match is the classic scan that remembers only the last star: no backtracking blow-up.
//
// Our choices for the corners: an empty list "[]" accepts no byte, so a pattern holding it matches
// nothing, and "[!]" accepts any one byte; a range written high to low ("[9-0]") makes the pattern
// invalid (error 93), like an unclosed "[", so that a typing slip is reported rather than silently
// matching nothing.

namespace {

void addByte(std::array<std::uint64_t, 4>& set, unsigned char c)
{
    set[c >> 6] |= std::uint64_t{1} << (c & 63);
}

bool hasByte(const std::array<std::uint64_t, 4>& set, unsigned char c)
{
    return (set[c >> 6] >> (c & 63)) & 1;
}

} // namespace

Pattern::Pattern(std::string_view pattern)
{
    elements_.reserve(pattern.size());
    std::size_t i = 0;
    while (i < pattern.size()) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c == '*') {
            if (elements_.empty() || !elements_.back().star) {
                elements_.push_back(Element{true, {}});
            }
            ++i;
            continue;
        }
        Element e;
        if (c == '?') {
            e.bytes.fill(~std::uint64_t{0});
            ++i;
        } else if (c == '#') {
            for (char d = '0'; d <= '9'; ++d) {
                addByte(e.bytes, static_cast<unsigned char>(d));
            }
            ++i;
        } else if (c == '[') {
            std::size_t j = i + 1;
            const bool negate = j < pattern.size() && pattern[j] == '!';
            if (negate) {
                ++j;
            }
            bool closed = false;
            while (j < pattern.size()) {
                const auto a = static_cast<unsigned char>(pattern[j]);
                if (a == ']') {
                    closed = true;
                    ++j;
                    break;
                }
                // A hyphen between two characters makes a range; at the start or the end it is itself.
                if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
                    const auto b = static_cast<unsigned char>(pattern[j + 2]);
                    if (a > b) {
                        closed = false;
                        break;
                    }
                    for (unsigned v = a; v <= b; ++v) {
                        addByte(e.bytes, static_cast<unsigned char>(v));
                    }
                    j += 3;
                } else {
                    addByte(e.bytes, a);
                    ++j;
                }
            }
            if (!closed) {
                valid_ = false;
                elements_.clear();
                return;
            }
            if (negate) {
                for (auto& word : e.bytes) {
                    word = ~word;
                }
            }
            i = j;
        } else {
            addByte(e.bytes, c);
            ++i;
        }
        elements_.push_back(e);
        ++fixed_;
    }
    hasStar_ = fixed_ != elements_.size();
}

bool Pattern::matches(std::string_view text) const
{
    if (!valid_) {
        throw RunError(errInvalidPattern, "Invalid pattern string");
    }
    const std::size_t n = text.size(), m = elements_.size();
    // Without a star the lengths must agree, which settles most frames at once.
    if (n < fixed_ || (!hasStar_ && n != fixed_)) {
        return false;
    }
    if (!hasStar_) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!hasByte(elements_[i].bytes, static_cast<unsigned char>(text[i]))) {
                return false;
            }
        }
        return true;
    }
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::size_t t = 0, p = 0, star = none, mark = 0;
    while (t < n) {
        if (p < m && !elements_[p].star && hasByte(elements_[p].bytes, static_cast<unsigned char>(text[t]))) {
            ++t;
            ++p;
        } else if (p < m && elements_[p].star) {
            star = p++;
            mark = t;
        } else if (star != none) {
            // Let the last star swallow one more character and try the rest again from there.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < m && elements_[p].star) {
        ++p;
    }
    return p == m;
}

bool likeMatch(std::string_view text, std::string_view pattern)
{
    return Pattern(pattern).matches(text);
}

} // namespace tarvosk::serial
