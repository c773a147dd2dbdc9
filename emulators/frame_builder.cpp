#include "emulators/frame_builder.h"
