#include "core/remote_settings.h"

int RemoteControlEnabled;

void InitRemoteSettings() { RemoteControlEnabled = 0; }
