#pragma once
// Qt-free output logic: the template expansion, reading the template line, caption shortening, link test.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvosk::output {

// Replaces every "{@TIMER}", then every "{@TIMER24}", then every "'" with backslash + double quote,
// then appends CR LF. Each step is one left-to-right pass that does not rescan what it inserted.
std::string expandTemplate(std::string_view templ, std::string_view clock, std::string_view clock24);
// The same expansion done literally as the three passes; expandTemplate takes a one-pass route when the
// result is provably the same, and this is what it is checked against.
std::string expandStepByStep(std::string_view templ, std::string_view clock, std::string_view clock24);

// Every occurrence of from replaced with to, left to right, without rescanning inserted text.
// An empty from matches nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The first line of a file's bytes: everything before the first CR (whether or not LF follows it).
// A lone LF is part of the line; without any CR the whole text is the line. Bytes pass unchanged.
std::string firstLine(std::string_view bytes);

// The FT file caption: at most this many characters, the file name kept at the end.
constexpr std::size_t kCaptionWidth = 50;

// A caption of up to 50 characters is returned as it is. A longer one keeps its tail from the last
// separator ("\" or "/") to the end and as much of its head as fits before "...", exactly 50 characters.
// When that tail is longer than 47 characters (or there is no separator) it is "..." and the last 47.
// One element is one character: bytes of the 8-bit code page, or code points.
std::string shortenCaption(std::string_view caption);
std::u32string shortenCaption(std::u32string_view caption);

// The link counts as up in socket state 7 (connected) or 1 (open).
constexpr bool isLinkUp(int socketState)
{
    return socketState == 7 || socketState == 1;
}

} // namespace tarvosk::output
