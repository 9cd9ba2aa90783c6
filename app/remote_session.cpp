/*
 * Holds both ends of the remote-control socket. The session loop, and the pump that running tasks
 * poll, pass arriving events to RunRemoteEvent, which runs them through the ordinary high-level
 * event handler and gathers what was shown into a reply. Serving and SessionLog point at objects
 * that live only as long as the session call, so they are set before its loop and reset after it.
 * The sending side builds one event from the command line and turns the reply into an exit code.
 */
#include "app/remote_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/memory.h"
#include "core/messages.h"
#include "core/remote_settings.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/remote_events.h"
#include "platform/remote_socket.h"
#include "scripts/remote_control.h"

namespace {

// The first character lands in the highest byte: 'beep' gives 0x62656570. The cast keeps a byte
// above 0x7F from being sign-extended over the bytes already shifted in.
uint32_t CodeOf(const std::string& four) {
  uint32_t code = 0;
  for (const char c : four) code = code << 8 | static_cast<unsigned char>(c);
  return code;
}

std::string FourOf(uint32_t code) {
  std::string s(4, ' ');
  for (int k = 0; k < 4; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>(code >> (24 - 8 * k));
  return s;
}

void AddLine(std::string* text, const std::string& macromanLine) {
  std::string line = macroman::ToUtf8Lines(macromanLine);
  while (!line.empty() && line.front() == '\n') line.erase(0, 1);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // The test is for a substring, so after "Error 12" a later "Error 1" adds nothing.
  if (line.empty() || text->find(line) != std::string::npos) return;
  if (!text->empty()) *text += "\n";
  *text += line;
}

plat::RemoteServer* Serving = nullptr;
std::ostream* SessionLog = &std::cerr;

// While a task runs, the events of the socket reach it through its polls, looked at
// every 20 ms so that a task that polls often is not slowed; a wait for an event
// waits on the socket itself.
void PumpSocket(int waitMs) {
  static std::chrono::steady_clock::time_point next;
  const auto now = std::chrono::steady_clock::now();
  if (Serving != nullptr && waitMs > 0) {
    Serving->Serve(waitMs, RunRemoteEvent);
    return;
  }
  if (Serving == nullptr || now < next) return;
  // Moved on before serving, so that a zero-wait poll made from inside the event being run returns
  // at once during the next 20 ms.
  next = now + std::chrono::milliseconds(20);
  Serving->Serve(0, RunRemoteEvent);
}

}  // namespace

plat::RemoteReply RunRemoteEvent(const plat::HighLevel& given) {
  plat::RemoteReply reply;
  if (!RemoteControlEnabled) {
    reply.error = kRemoteCanceled;
    reply.text = "remote control is off";
    return reply;
  }
  plat::Event e;
  e.what = plat::highLevelEvent;
  e.high = given;
  e.high.remote = true;
  // The text is MacRoman while the event runs; AddLine turns what comes back into UTF-8.
  e.high.text = macroman::FromUtf8(given.text);
  // Both marks must be taken before the event runs, as they separate its messages and Trace text
  // from earlier ones.
  const int mark = Jmessage;
  const int32_t traceStart = GetTextLength(wTrace);
  // The result is dropped on purpose: failures left from before must not enter this reply.
  TakeFailures();
  Panic = 0;
  DoHighLevelEvent(e);
  reply.error = plat::LastAppleEventResult();
  for (const std::string& m : MessagesSince(mark)) AddLine(&reply.text, m);
  const int32_t traceEnd = GetTextLength(wTrace);
  // If the Trace grows from 100 to 140 characters, 100 to 139 are sent; if it ends no longer than
  // it began, nothing is.
  if (traceEnd > traceStart) {
    std::string added;
    for (int32_t k = traceStart; k < traceEnd; ++k) added += GetTextChar(wTrace, k);
    AddLine(&reply.text, added);
  }
  for (const std::string& f : TakeFailures()) AddLine(&reply.text, f);
  if (reply.error == plat::errAEEventNotHandled)
    AddLine(&reply.text, "No remote event of class '" + FourOf(given.eventClass) + "' ID '" + FourOf(given.eventId) + "'");
  // A quit comes back as a nonzero result but counts as success, here and in SendRemoteCommand.
  if (reply.error != 0 && reply.error != kRemoteQuitResult)
    *SessionLog << "quelmor: remote event '" << FourOf(given.eventClass) << "' '" << FourOf(given.eventId)
                << "' failed (" << reply.error << ")\n";
  return reply;
}

int ServeRemoteSession(std::ostream& err) {
  std::string why;
  const int read = ReadRemoteSettings(&why);
  // A settings file that isn't found is no error here: the next test decides, and its message says
  // which line to add.
  if (read != 0 && read != plat::fnfErr) {
    err << "quelmor: " << why << "\n";
    return 1;
  }
  if (!RemoteControlEnabled) {
    err << "quelmor: remote control is off: it runs once " << RemoteSettingsPath()
        << " holds the line “RemoteControlEnabled 1”\n";
    return 1;
  }
  plat::RemoteServer server([&err](const std::string& line) { err << "quelmor: " << line << "\n"; });
  if (!server.Open(&why)) {
    err << "quelmor: " << why << "\n";
    return 1;
  }
  err << "quelmor: waiting for remote events on " << server.Path() << "\n" << std::flush;
  SessionLog = &err;
  Serving = &server;
  plat::SetRemotePump(PumpSocket);
  while (EventState != QUIT) {
    if (plat::InterruptCount() > 0) {
      err << "quelmor: the remote session was interrupted\n";
      break;
    }
    // The wait is limited to 200 ms so that the loop looks again at EventState and the interrupt
    // count even when no event comes.
    server.Serve(200, RunRemoteEvent);
  }
  // The pump is removed first, then the pointers to server and err are reset, before those objects
  // go away.
  plat::SetRemotePump(nullptr);
  Serving = nullptr;
  SessionLog = &std::cerr;
  server.Close();
  return 0;
}

int SendRemoteCommand(const std::string& eventClass, const std::string& eventId, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err) {
  if (eventClass.size() != 4 || eventId.size() != 4) {
    err << "quelmor: --send needs a class and an ID of four characters each ('Wox0' 'beep'), not '" << eventClass
        << "' '" << eventId << "'\n";
    return 2;
  }
  plat::HighLevel event;
  event.eventClass = CodeOf(eventClass);
  event.eventId = CodeOf(eventId);
  const bool documents = eventClass == "aevt" && (eventId == "odoc" || eventId == "pdoc");
  if (documents) {
    // The session may run in another folder: the files go as whole paths.
    for (const std::string& a : args) {
      std::error_code ec;
      const std::filesystem::path p = std::filesystem::absolute(a, ec);
      event.files.push_back(ec ? a : p.string());
    }
  } else if (args.size() > 1) {
    err << "quelmor: --send takes one text after the class and the ID (quote it when it holds blanks)\n";
    return 2;
  } else if (!args.empty()) {
    event.text = args[0];
  }
  plat::RemoteClient client;
  std::string why;
  plat::RemoteReply reply;
  if (!client.Connect(&why) || !client.Send(event, &reply, &why)) {
    err << "quelmor: " << why << "\n";
    return 1;
  }
  if (!reply.text.empty()) out << reply.text << "\n";
  if (reply.error == 0 || reply.error == kRemoteQuitResult) return 0;
  err << "quelmor: the event '" << eventClass << "' '" << eventId << "' failed (error " << reply.error << ")\n";
  return 1;
}
