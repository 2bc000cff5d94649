#pragma once

#include <string>

class MainWindowOps;

// Encrypts (DecryptMode false) the file at sourcePath into a coded container,
// or decrypts the container at sourcePath, with the password already folded
// into KeyState. Asks for the destination, reports progress and the outcome
// through the window, and after an encryption wipes the source when the
// window's options ask for it.
//
// A container is, little-endian, with everything but the two length fields
// enciphered by XOR with one unbroken run of the keystream:
//   int32 L ^ k1 | L password bytes | int32 N ^ k2 | N name bytes | payload
// where k1 and k2 are the keystream bytes drawn at those places (so only the
// lowest byte of each length changes).
void ProcessFile(MainWindowOps& window, const std::string& sourcePath);
