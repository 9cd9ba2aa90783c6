#pragma once
// Bringing the application to the front and launching other applications.

// Before a prompt: brings the application to the front and asks leave to interact;
// 1 when the user can be reached, else 0.
int CallUser(int beeps);
