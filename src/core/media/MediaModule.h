#pragma once
// The module's entry point, looked up by name when the engine loads the module;
// programs and tests that link the module call it directly.

#include "engine/MediaReaders.h"

extern "C" __attribute__((visibility("default"))) ts::TMediaReaders* TwinSifterMediaReaders();
