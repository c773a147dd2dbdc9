#pragma once
// Qt-free output logic: the template expansion, reading the template line, caption shortening, link test.
#include <string>
#include <string_view>

namespace tarvosk::output {

// Replaces every "{@TIMER}", then every "{@TIMER24}", then every "'" with backslash + double quote,
// then appends CR LF. Each step is one left-to-right pass that does not rescan what it inserted.
std::string expandTemplate(std::string_view templ, std::string_view clock, std::string_view clock24);

// Every occurrence of from replaced with to, left to right, without rescanning inserted text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The link counts as up in socket state 7 (connected) or 1 (open).
constexpr bool isLinkUp(int socketState) { return socketState == 7 || socketState == 1; }

} // namespace tarvosk::output
