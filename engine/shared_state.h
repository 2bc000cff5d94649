#pragma once

#include <cstdint>
#include <string>

// Process-wide state that carries one operation from a password dialog to the
// engine. Everything runs on the UI thread, so none of it is guarded.

// Password of the current operation: windows-1251 bytes, compared byte by byte;
// UTF-8 instead when PasswordIsUtf8 (a dialog for an age file, which takes any
// character).
extern std::string Password;
extern bool PasswordIsUtf8;
// Set when a password dialog's "Продолжить" was pressed; cleared on showing it.
extern bool PasswordAccepted;
// false: ProcessFile encrypts; true: it decrypts.
extern bool DecryptMode;
// The whole state of the keystream generator; 0 at program start.
extern double KeyState;

// Size of the one work buffer a run or a wipe owns for the length of the call.
inline constexpr std::int64_t BlockSize = 102400;
