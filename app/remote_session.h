#pragma once
// Remote control from the command line: `quelmor --remote` runs a session that
// waits for the events of the user's own programs on the remote-control socket and
// answers each; `quelmor --send CLASS ID [TEXT]` sends one event to it and prints
// its reply.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/remote_framing.h"

// Runs one event that came over the socket, as the event loop runs a high-level
// event: its handler's OS error code, and the texts the event showed (its messages,
// its lines of the Trace window, its failures), as UTF-8.
plat::RemoteReply RunRemoteEvent(const plat::HighLevel& event);

// Waits for remote events until a quit event (EventState QUIT) or Ctrl-C: 0; 1 when
// remote control is off or the socket can't be made (told on err).
int ServeRemoteSession(std::ostream& err);

// Sends one event (class and id of four characters; for 'aevt' 'odoc' and 'pdoc'
// the arguments are files, else at most one text) and prints the reply's text on
// out: 0 when the event succeeded, 1 when it failed or can't be sent (told on err),
// 2 for a class or id that is not four characters.
int SendRemoteCommand(const std::string& eventClass, const std::string& eventId, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err);
