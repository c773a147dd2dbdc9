#include "output/output_core.h"

namespace tarvosk::output {
} // namespace tarvosk::output
