#include "tools/tools_core.h"

namespace tarvosk::tools {
} // namespace tarvosk::tools
