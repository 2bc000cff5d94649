/*
 * Settles at build time that the POSIX rules apply, so NameStart's default argument splits paths
 * at "/" only.
 */
#include "name_rules.h"

NameSystem ThisSystem()
{
    return NameSystem::Posix;
}
