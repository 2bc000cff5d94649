/*
 * Defines the shared state, starting with nothing accepted and encryption selected.
 */
#include "shared_state.h"

std::string Password;
bool PasswordIsUtf8 = false;
bool PasswordAccepted = false;
bool DecryptMode = false;
double KeyState = 0.0;
