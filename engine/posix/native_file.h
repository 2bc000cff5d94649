#pragma once

#include <string>
#include <sys/types.h>

// What a File and an AtomicOutputFile hold on a POSIX system.

struct NativeFile {
    int fd = -1;
    int folder = -1;  // the folder the file was found in
    std::string name; // its name there
};

struct NativeOutput {
    int directory = -1;        // the destination's folder
    std::string folderPath;    // the path it was opened by
    std::string name;          // the destination's name in it
    std::string temporaryName; // empty while the file has no name of its own
    bool replacing = false;    // a file stood at the destination when the run began
    mode_t finalMode = 0600;
    uid_t finalOwner = static_cast<uid_t>(-1); // -1: the file's own
    gid_t finalGroup = static_cast<gid_t>(-1);
};
