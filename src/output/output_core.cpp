#include "output/output_core.h"

namespace tarvosk::output {

namespace {

template <class Char> std::basic_string<Char> shorten(std::basic_string_view<Char> caption)
{
    using String = std::basic_string<Char>;
    constexpr std::size_t kEllipsis = 3;
    const String ellipsis(kEllipsis, Char('.'));
    if (caption.size() <= kCaptionWidth) {
        return String(caption);
    }
    const Char separators[] = {Char('\\'), Char('/')};
    const std::size_t sep = caption.find_last_of(std::basic_string_view<Char>(separators, 2));
    const std::size_t room = kCaptionWidth - kEllipsis;
    if (sep == std::basic_string_view<Char>::npos || caption.size() - sep > room) {
        // No room for any head: keep as much of the end as fits.
        return ellipsis + String(caption.substr(caption.size() - room));
    }
    const std::basic_string_view<Char> tail = caption.substr(sep);
    return String(caption.substr(0, room - tail.size())) + ellipsis + String(tail);
}

} // namespace

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
}

std::string expandStepByStep(std::string_view templ, std::string_view clock, std::string_view clock24)
{
    std::string line = replaceAll(templ, "{@TIMER}", clock);
    line = replaceAll(line, "{@TIMER24}", clock24);
    line = replaceAll(line, "'", "\\\"");
    line += "\r\n";
    return line;
}

namespace {

constexpr std::string_view kTimer = "{@TIMER}";
constexpr std::string_view kTimer24 = "{@TIMER24}";

// The game-clock text cannot take part in a "{@TIMER24}" that the second pass would find: every piece of
// such a match that could sit at its start or end holds a brace, and a text with a character outside
// "@TIMER24" cannot sit inside one. Real clock texts always pass ("09:59", "45.7").
bool inertForSecondPass(std::string_view clock)
{
    return clock.find_first_of("{}") == std::string_view::npos &&
           clock.find_first_not_of("@TIMER24") != std::string_view::npos;
}

void appendEscaped(std::string& out, std::string_view text)
{
    for (std::size_t pos = 0;;) {
        const std::size_t quote = text.find('\'', pos);
        if (quote == std::string_view::npos) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, quote - pos));
        out.append("\\\"");
        pos = quote + 1;
    }
}

} // namespace

std::string expandTemplate(std::string_view templ, std::string_view clock, std::string_view clock24)
{
    if (!inertForSecondPass(clock)) {
        return expandStepByStep(templ, clock, clock24);
    }
    // One pass: the two placeholders differ right after "{@TIMER", so each "{" decides on its own.
    std::string line;
    line.reserve(templ.size() + 2 * (clock.size() + clock24.size()) + 16);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t brace = templ.find('{', pos);
        if (brace == std::string_view::npos) {
            appendEscaped(line, templ.substr(pos));
            break;
        }
        const std::string_view rest = templ.substr(brace);
        if (rest.starts_with(kTimer)) {
            appendEscaped(line, templ.substr(pos, brace - pos));
            appendEscaped(line, clock);
            pos = brace + kTimer.size();
        } else if (rest.starts_with(kTimer24)) {
            appendEscaped(line, templ.substr(pos, brace - pos));
            appendEscaped(line, clock24);
            pos = brace + kTimer24.size();
        } else {
            appendEscaped(line, templ.substr(pos, brace + 1 - pos));
            pos = brace + 1;
        }
    }
    line += "\r\n";
    return line;
}

std::string firstLine(std::string_view bytes)
{
    return std::string(bytes.substr(0, bytes.find('\r')));
}

std::string shortenCaption(std::string_view caption)
{
    return shorten(caption);
}
std::u32string shortenCaption(std::u32string_view caption)
{
    return shorten(caption);
}

} // namespace tarvosk::output
