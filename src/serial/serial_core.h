#pragma once
// Qt-free logic of this subsystem.
#include <string>
#include <string_view>

namespace tarvosk::serial {
} // namespace tarvosk::serial
