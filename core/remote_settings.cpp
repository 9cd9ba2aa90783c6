/*
 * Loads the remote-control switch from a text file read line by line, where blank lines and #
 * lines are skipped and one bad line turns the switch off for the whole file.
 */
#include "core/remote_settings.h"

#include <sstream>

#include "platform/files.h"
#include "platform/processes.h"

int RemoteControlEnabled;

void InitRemoteSettings() { RemoteControlEnabled = 0; }

std::string RemoteSettingsPath() { return plat::QuelmorPreferencesPath() + "/" + kRemoteSettingsName; }

int ReadRemoteSettings(std::string* why) {
  // Cleared before the read, so a failed read also leaves the switch off.
  RemoteControlEnabled = 0;
  const std::string path = RemoteSettingsPath();
  std::string text;
  const int err = plat::ReadPrivateFile(path, &text, why);
  if (err != 0) return err;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string name, value, more;
    words >> name;
    if (name.empty() || name[0] == '#') continue;
    words >> value >> more;
    if (name != "RemoteControlEnabled" || (value != "0" && value != "1") || !more.empty()) {
      *why = path + ", line " + std::to_string(lineNumber) + ": not “RemoteControlEnabled 0” or “RemoteControlEnabled 1”";
      // An earlier line may already have set it to 1.
      RemoteControlEnabled = 0;
      return plat::paramErr;
    }
    // When the setting is repeated, the last line wins.
    RemoteControlEnabled = value == "1" ? 1 : 0;
  }
  return 0;
}
