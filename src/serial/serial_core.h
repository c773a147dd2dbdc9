#pragma once
// Qt-free frame logic: hex tokens, the settings string, token reading and the wildcard matcher.
// Functions that can fail raise RunError with the classic numbers (9, 13, 93) that the trap reports.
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

// The frame split at every "-", empty pieces kept: token 0 of a frame is always empty.
std::vector<std::string_view> splitTokens(std::string_view frame);
// Token i, or RunError 9 (subscript out of range) when the frame has no such token.
std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index);

// The token read as a decimal number; RunError 13 (type mismatch) when it is not one.
int integerValue(std::string_view token);
// The integer value written without leading zeros: "07" gives "7", "00" gives "0".
std::string decimalValue(std::string_view token);
// The value of the decimal digits at the start of the token, 0 when there are none; never fails.
int leadingDigitsValue(std::string_view token);

// Whole-text wildcard match (? * # [list] [!list], ranges), case-sensitive.
// RunError 93 (invalid pattern string) when a "[" has no closing "]".
bool likeMatch(std::string_view text, std::string_view pattern);

} // namespace tarvosk::serial
