#pragma once

#include <span>

// The help text's paragraph on deleting files, line by line (UTF-8): the
// places where overwriting cannot reach the old data differ from system to
// system, and each build takes its own (app/posix/, app/win32/).
std::span<const char* const> WipeHelpLineTexts();
