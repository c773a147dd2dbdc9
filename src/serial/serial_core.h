#pragma once
// Qt-free frame logic: hex tokens, the settings string, token reading and the wildcard matcher.
// Functions that can fail raise RunError with the classic numbers (9, 13, 93) that the trap reports.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvosk::serial {

// The byte's two-character upper-case hex token: 0x0D gives "0D", 0xC1 gives "C1".
std::string hexToken(std::uint8_t byte);
// Appends "-" and the byte's token to the sequence buffer.
void appendToken(std::string& sequence, std::uint8_t byte);

// "19200,N,8,1" from the speed text, the parity letter and the data-bits text.
std::string settingsString(std::string_view speed, char parity, std::string_view data);
// The same with the parity letter as text: the first character of the parity item, empty when it has none.
std::string settingsString(std::string_view speed, std::string_view parity, std::string_view data);

// The frame split at every "-", empty pieces kept: token 0 of a frame is always empty.
std::vector<std::string_view> splitTokens(std::string_view frame);
// The same into a list the caller keeps, so the per-frame path reuses its storage.
void splitTokens(std::string_view frame, std::vector<std::string_view>& tokens);
// Token i, or RunError 9 (subscript out of range) when the frame has no such token.
std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index);

// The token read as a decimal number; RunError 13 (type mismatch) when it is not one.
int integerValue(std::string_view token);
// The integer value written without leading zeros: "07" gives "7", "00" gives "0".
std::string decimalValue(std::string_view token);
// The value of the decimal digits at the start of the token, 0 when there are none; never fails.
int leadingDigitsValue(std::string_view token);

// A wildcard pattern parsed once into one-character elements and stars, so that a pattern read afresh
// for every frame is parsed only when its text changes. Matching is byte-wise and case-sensitive.
class Pattern {
  public:
    explicit Pattern(std::string_view pattern = {});
    // Whole-text match; RunError 93 (invalid pattern string) when the pattern has a "[" without "]".
    bool matches(std::string_view text) const;
    bool valid() const { return valid_; }

  private:
    struct Element {
        bool star = false;
        std::array<std::uint64_t, 4> bytes{}; // the byte values this element accepts
    };
    std::vector<Element> elements_;
    std::size_t fixed_ = 0; // elements that take exactly one character
    bool hasStar_ = false;
    bool valid_ = true;
};

// Whole-text wildcard match (? * # [list] [!list], ranges), case-sensitive.
// RunError 93 (invalid pattern string) when a "[" has no closing "]".
bool likeMatch(std::string_view text, std::string_view pattern);

} // namespace tarvosk::serial
