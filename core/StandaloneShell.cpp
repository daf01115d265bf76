/*
 * Keeps a non-owning pointer to the registered shell, null until set() stores one.
 */
#include "core/StandaloneShell.h"

namespace
{
StandaloneShell* registeredShell = nullptr;
}

StandaloneShell* StandaloneShell::get() noexcept                 { return registeredShell; }
void StandaloneShell::set (StandaloneShell* shell) noexcept      { registeredShell = shell; }
