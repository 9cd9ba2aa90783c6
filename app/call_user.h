#pragma once
// Calling the user before a prompt: the application comes to the front, or asks
// the platform for leave to interact.

int CallUser(int beeps);   // 1 when the user can be reached, else 0
