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

std::string expandTemplate(std::string_view templ, std::string_view clock, std::string_view clock24)
{
    std::string line = replaceAll(templ, "{@TIMER}", clock);
    line = replaceAll(line, "{@TIMER24}", clock24);
    line = replaceAll(line, "'", "\\\"");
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
