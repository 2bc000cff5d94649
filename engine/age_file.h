#pragma once

#include "age_header.h"
#include "file_io.h"

#include <optional>
#include <string>
#include <string_view>

class MainWindowOps;

// age v1 files protected by a passphrase (age_header.h), the strong
// alternative to the legacy container, written and read by the same commands.
// The payload is age's STREAM: chunks of 64 KiB sealed with
// ChaCha20-Poly1305 under a key derived from the file key and a random nonce,
// each chunk's nonce its number and whether it is the last. Every run clears
// the passphrase's copies, the file key and the keys derived from it.

// What the start of an open file says it is; the file is read from its start
// and put back there. Nothing when it cannot be read.
std::optional<AgeKind> AgeKindOfFile(File& file);
// The same for a path: NotAge for a file that does not open.
AgeKind AgeKindOfPath(const std::string& path);

// The name a decryption offers for the file an age container holds: the
// container's name without ".age", as age users name their files; a name
// without it gets ".decrypted" appended, so that the offer is never the
// container itself.
std::string AgePlainNameFor(std::string_view containerPath);
// The name an encryption offers: the source's whole name with ".age" added.
std::string AgeFileNameFor(std::string_view sourcePath);
// Whether a chosen path names an age file: it ends in ".age", in any case.
bool HasAgeExtension(std::string_view path);

// Sets the work factor encryptions write, WrittenWorkFactor unless a test has
// set a smaller one to save the second each scrypt takes.
void SetAgeWorkFactorWritten(int workFactor);

// Encrypts the open source into an age file at the chosen destination, with
// `passphrase` (UTF-8), then wipes the source if the window asks for it.
void EncryptToAgeFile(MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath,
    const std::string& destinationPath, std::string_view passphrase);

// Decrypts the open age file (binary or armored) after asking where to put the
// result.
void DecryptAgeFile(MainWindowOps& window, File& source, const FileStatus& seen, const std::string& sourcePath,
    AgeKind kind, std::string_view passphrase);
