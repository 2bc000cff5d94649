/*
 * Gives the shared variables their one definition and start values: encrypting, with no password
 * accepted.
 */
#include "shared_state.h"

std::string Password;
bool PasswordAccepted = false;
bool DecryptMode = false;
double KeyState = 0.0;
