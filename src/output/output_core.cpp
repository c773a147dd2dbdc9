#include "output/output_core.h"

namespace tarvosk::output {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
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

} // namespace tarvosk::output
