#pragma once
// Qt-free logic of this subsystem.
#include <string>
#include <string_view>

namespace tarvosk::tools {
} // namespace tarvosk::tools
