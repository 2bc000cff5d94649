#pragma once

#include <string>

// What a File and an AtomicOutputFile hold on Windows. A HANDLE is a void*:
// windows.h stays out of the engine's own headers.

struct NativeFile {
    void* handle = nullptr; // nullptr: none
    std::wstring path;      // the full path it was opened under (\\?\ form)
};

struct NativeOutput {
    std::wstring path;      // the destination's full path (\\?\ form)
    bool replacing = false; // a file stood at the destination when the run began
};
