#pragma once

#include <cstdint>
#include <string>

// Process-wide state that carries one operation from a password dialog to the
// engine. Everything runs on the UI thread, so none of it is guarded.

// Password of the current operation: windows-1251 bytes, compared byte by byte.
extern std::string Password;
// Set when a password dialog's "Продолжить" was pressed; cleared on showing it.
extern bool PasswordAccepted;
// false: ProcessFile encrypts; true: it decrypts.
extern bool DecryptMode;
// The whole state of the keystream generator; 0 at program start.
extern double KeyState;

// Size of the one work buffer a run or a wipe owns for the length of the call.
inline constexpr std::int64_t BlockSize = 102400;
