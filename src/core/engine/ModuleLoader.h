#pragma once
// The program's optional parts live in shared modules loaded on first use, so that a
// run which needs none of them never maps their libraries and stays small.

#include "shell/CoreError.h"

#include <string>

namespace ts {

// A module is missing or broken; the message names it and every place tried.
class EModuleUnavailable : public ECoreError {
public:
    using ECoreError::ECoreError;
};

// The address of the entry symbol of the module file (e.g. "libtwinsifter-media.so"),
// looked for beside the executable, in ../lib (the build tree), in ../lib/twinsifter
// (installed), then on the loader's path. The module stays loaded. Throws
// EModuleUnavailable.
void* ModuleEntry(const std::string& module, const char* entry);

} // namespace ts
