#include "serial/serial_core.h"

namespace tarvosk::serial {
} // namespace tarvosk::serial
