#pragma once
// Filling core's hook table at start-up.

// Puts the application's functions and the engine's into Hooks (core/app_hooks.h),
// so that the lower layers' calls reach them. Inits calls it first.
void InstallHooks();
