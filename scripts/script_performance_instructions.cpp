// The script instructions that produce and play items, wait, send MIDI messages,
// bind interaction keys and talk to other applications.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/file_save_preferences.h"
#include "core/file_types.h"
#include "core/interaction_tables.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "midi/interaction.h"
#include "midi/midi_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_output.h"
#include "midi/note_names.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "platform/macroman.h"
#include "platform/remote_framing.h"
#include "platform/remote_socket.h"
#include "platform/sound.h"
#include "scripts/do_script.h"
#include "scripts/execution.h"
#include "scripts/improvisation.h"
#include "scripts/script_arguments.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"
#include "scripts/timed_wait.h"
#include "scripts/used_keys.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/performance.h"
#include "timing/play_commands.h"
#include "timing/play_road.h"

namespace {

void Trace(const char* text) { Print(wTrace, text); }

// Sends one message of a script at once (Tcurr); SendToDriver's result.
ReturnCode SendMessage(uint8_t status, int data1, int data2, bool threeBytes) {
  MIDIEvent e{};
  e.time = Tcurr;
  e.status = status;
  e.data1 = static_cast<uint8_t>(data1 < 0 ? 0 : data1 > 255 ? 255 : data1);
  e.data2 = static_cast<uint8_t>(data2 < 0 ? 0 : data2 > 255 ? 255 : data2);
  e.type = threeBytes ? kThreeByteEvent : kTwoByteEvent;
  int last = 0;
  return SendToDriver(Tcurr * Time_res, 0, &last, &e);
}

ReturnCode SendRealTime(uint8_t byte) {
  MIDIEvent e{};
  e.time = Tcurr;
  e.type = kRawEvent;
  e.data2 = byte;
  int last = 0;
  return SendToDriver(Tcurr * Time_res, 0, &last, &e);
}

uint8_t ControlStatus(int channel) { return static_cast<uint8_t>(0xB0 + channel - 1); }

// The data byte of a program change for a program of the texts: its number less the
// numbering base, a number below the first taken as the first.
int32_t ProgramData(int32_t number) {
  if (number < 1 && ProgNrFrom > 0) return 0;
  return number - ProgNrFrom;
}

// The MIDI message instructions: the windows they are refused in and what they send.
ReturnCode MidiMessage(const ScriptCall& c) {
  const int n = c.n;
  const bool interactionOnly = n == 76 || n == 77 || (n >= 79 && n <= 82);
  if (c.window == wInteraction || (!interactionOnly && c.window == wGlossary)) return 0;
  // A program that is no MIDI data is refused before anything is sent, in a check too.
  const int32_t program = n == 71 ? ProgramData(ArgInt(0)) : 0;
  if (program < 0 || program > 127) {
    TraceUnsendableMIDIData(ArgInt(0));
    return 0;
  }
  if (!c.Run()) return OK;
  switch (n) {
    case 71: return SendMessage(static_cast<uint8_t>(0xC0 + CurrentChannel - 1), 0, program, false);
    case 75: return SendMessage(ControlStatus(ArgInt(2)), ArgInt(0), ArgInt(1), true);
    case 86: return SendMessage(ControlStatus(ArgInt(1)), ArgInt(0), 127, true);
    case 87: return SendMessage(ControlStatus(ArgInt(1)), ArgInt(0), 0, true);
    case 76: return SendMessage(ControlStatus(ArgInt(0)), 122, 0, true);
    case 77: return SendMessage(ControlStatus(ArgInt(0)), 122, 127, true);
    case 78: return SendMessage(ControlStatus(ArgInt(0)), 123, 0, true);
    case 79: return SendMessage(ControlStatus(ArgInt(0)), 124, 0, true);
    case 80: return SendMessage(ControlStatus(ArgInt(0)), 125, 0, true);
    case 81: return SendMessage(ControlStatus(ArgInt(1)), 126, ArgInt(0), true);
    case 82: return SendMessage(ControlStatus(ArgInt(0)), 127, 0, true);
    case 190: return SendRealTime(0xFA);
    case 191: return SendRealTime(0xFB);
    case 192: return SendRealTime(0xFC);
    default: return 0;
  }
}

// Instructions 83 and 84: the numbers of the line sent as raw bytes, once every one
// of them was found to be a byte (a check tells a wrong number too).
ReturnCode SendNumbers(const ScriptCall& c) {
  const bool hex = c.n == 84;
  std::vector<uint8_t> bytes;
  long refused = -1;
  if (ReadMIDIstream(ArgText(0), hex ? YES : NO, &bytes, &refused) != OK) {
    if (refused >= 0) TraceUnsendableMIDIData(refused);
    else Trace("No MIDI data to send: the line gives no number.\r");
    return 0;
  }
  if (!c.Run()) return OK;
  if (const int r = WaitForEmptyBuffer(); r != OK) return r;
  return SendMIDIstream(0, ArgText(0), hex ? YES : NO);
}

bool IsMidiMessage(int n) { return n == 71 || n == 75 || (n >= 76 && n <= 82) || n == 86 || n == 87 || n >= 190; }

// The end of the performance that a line waits for before it acts: OK, or its code.
ReturnCode Drained() { return WaitForEmptyBuffer(); }

// Instruction 14: the text says what is awaited.
ReturnCode WaitFor(const ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  const char* text = ArgText(0);
  const bool realTime = std::strcmp(text, "Start") == 0 || std::strcmp(text, "Continue") == 0 ||
                        std::strcmp(text, "Stop") == 0;
  const bool known = realTime || std::strcmp(text, "space") == 0 ||
                     (std::strlen(text) == 5 && (text[0] == 'c' || text[0] == 'C') &&
                      (text[1] == 'm' || text[1] == 'M') && (text[2] == 'd' || text[2] == 'D') && text[3] == '-');
  int key = -1, channel = 0;
  const bool note = !known && GetNote(text, &key, &channel, 0) == 1 && key >= 0 && key <= 127 && channel >= 1 &&
                    channel <= 16;
  if (!c.Run()) return known || note ? OK : 0;
  if (const int r = Drained(); r != OK) return r;
  if (MIDIfileOn) return OK;
  if (note) return WaitForNoteOn(channel, key) == ABORT ? ABORT : OK;
  const auto waited = [](int r) { return r == OK ? OK : 0; };
  if (std::strcmp(text, "Start") == 0) return waited(WaitKeyStrokeOrAppleEvent(0, 0, kWaitMIDIStart, 0, 0, "", ""));
  if (std::strcmp(text, "Stop") == 0) return waited(WaitKeyStrokeOrAppleEvent(0, 0, kWaitMIDIStop, 0, 0, "", ""));
  if (std::strcmp(text, "Continue") == 0)
    return waited(WaitKeyStrokeOrAppleEvent(0, 0, kWaitMIDIContinue, 0, 0, "", ""));
  if (std::strcmp(text, "space") == 0) return waited(WaitKeyStrokeOrAppleEvent(' ', 0, kWaitKey, 0, 0, "", ""));
  if (known) return waited(WaitKeyStrokeOrAppleEvent(text[4], 1, kWaitKey, 0, 0, "", ""));
  return WaitKeyStrokeOrAppleEvent(text[0], 0, kWaitKey, 0, 0, "", "");
}

// Instruction 104: a synchronisation tag's NoteOn.
ReturnCode BindSynchroTag(const ScriptCall& c) {
  if (c.window == wGlossary) return 0;
  if (!c.Run()) return OK;
  const int x = ArgInt(0), key = ArgInt(1), channel = ArgInt(2);
  if (x < 1 || x > kWaitTags) return 0;
  if (c.window == wInteraction && WaitKey[x] >= 0) {
    char note[kNoteTextSize];
    PrintNote(WaitKey[x], WaitChan[x], -1, note);
    char line[kMessageSize + kNoteTextSize];
    std::snprintf(line, sizeof line, "Synchronisation tag W%ld is already controlled by %s\r", static_cast<long>(x),
                  note);
    Trace(line);
    return 0;
  }
  if (CheckUsedKey(c.usedKeys, 1, 2) != 1) return 0;
  WaitKey[x] = key;
  WaitChan[x] = channel;
  return OK;
}

// The note of key on channel, in the current convention.
std::string NoteText(int key, int channel) {
  char note[kNoteTextSize];
  PrintNote(key, channel, -1, note);
  return note;
}

std::string Formatted(const char* format, long a, long b, long c) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

// The interaction bindings, in run mode: a binding already made in the Interaction
// window is refused with what holds it, a key claimed twice by a run is refused.
ReturnCode Bind(const ScriptCall& c) {
  const int n = c.n;
  const bool interaction = c.window == wInteraction;
  if (const InteractionAction* a = ActionOfInstruction(n)) {
    if (interaction && *a->chan != -1) {
      Trace((a->boundText + NoteText(*a->key, *a->chan) + "\r").c_str());
      return 0;
    }
    if (CheckUsedKey(c.usedKeys, 0, 1) != 1) return 0;
    *a->key = ArgInt(0);
    *a->chan = ArgInt(1);
    return OK;
  }
  switch (n) {
    case 98:
      if (interaction && SpeedChan != -1) {
        Trace(Formatted("Tempo is already controlled by controller #%ld channel %ld\r", SpeedCtrl, SpeedChan, 0).c_str());
        return 0;
      }
      SpeedCtrl = ArgInt(0);
      SpeedChan = ArgInt(1);
      SpeedRange = ArgReal(2);
      return OK;
    case 15: case 105: {
      const int x = ArgInt(0);
      if (x < 1 || x > MAXPARAMCTRL) return 0;
      const bool bound = n == 15 ? ParamChan[x] != -1 : ParamChan[x] != -1 && ParamControl[x] != -1;
      if (interaction && bound) {
        Trace(Formatted("Parameter K%ld is already controlled by controller #%ld channel %ld\r", x, ParamControl[x],
                        ParamChan[x])
                  .c_str());
        return 0;
      }
      if (n == 15) {
        if (CheckUsedKey(c.usedKeys, 1, 2) != 1) return 0;
        ParamKey[x] = ArgInt(1);
        ParamChan[x] = ArgInt(2);
      } else {
        ParamControl[x] = ArgInt(1);
        ParamChan[x] = ArgInt(2);
      }
      ParamControlChan = ParamChan[x];
      return OK;
    }
    case 106:
      if (interaction && TclockChan != -1) {
        Trace(("‘Adjust tempo’ is already controlled by "_mr + NoteText(MinTclockKey, TclockChan) + " and " +
               NoteText(MaxTclockKey, TclockChan) + "\r")
                  .c_str());
        return 0;
      }
      if (CheckUsedKey(c.usedKeys, 2, 6) != 1 || CheckUsedKey(c.usedKeys, 5, 6) != 1) return 0;
      MinQclock = ArgInt(0);
      MinPclock = ArgInt(1);
      MinTclockKey = ArgInt(2);
      MaxQclock = ArgInt(3);
      MaxPclock = ArgInt(4);
      MaxTclockKey = ArgInt(5);
      TclockChan = ArgInt(6);
      return OK;
    case 161: {
      // The line was compiled when it was read; the binding keeps its text.
      const int32_t index = ArgInt(2);
      const bool there = p_Script != nullptr && index >= 0 && index < HandleCount(p_Script) && (*p_Script)[index] != nullptr;
      return AddINscript(ArgInt(0), ArgInt(1), there ? *(*p_Script)[index] : "");
    }
    default: return 0;
  }
}

ReturnCode PlayItem(const ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  if (SoundOn) {
    Trace(TextWith("\rYou can't play ‘%s’ while playing another item.\r"_mr, c.arg0).c_str());
    return 0;
  }
  if (!c.Run()) return OK;
  if (const int r = Drained(); r != OK) return r;
  CStringHandle text = nullptr;
  if (MystrcpyStringToHandle(&text, ArgText(0)) != OK) return ABORT;
  const int r = PlayHandle(&text, 0);
  MyDisposeHandle(&text);
  if (r == OK) return ScriptExecOn > 0 || c.window != wScript ? OK : ABORT;
  return r;
}

ReturnCode PlayWindowSelection(const ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  const int w = QMGetWindowIndex(c.arg0, 0);
  if (w < 0) {
    Trace(TextWith("\rNo window is named ‘%s’\r"_mr, c.arg0).c_str());
    return ABORT;
  }
  ScriptW = w;
  if (!c.Run()) return OK;
  if (c.n == 13) {
    if (const int r = Drained(); r != OK) return r;
    BringToFront(w);
    return PlaySelection(w);
  }
  BringToFront(w);
  Nplay = ArgInt(1);
  if (const int r = Drained(); r != OK) return r;
  return RunMenuCommand(w, "Play selection");
}

uint32_t ArgCode(int i) { return i >= 0 && i < HandleCount(ScriptLine.argcode) ? (*ScriptLine.argcode)[i] : 0; }

// Instruction 147: improvising, at most n items (0: no limit).
ReturnCode ImproviseItems(const ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  if (!c.Run()) return OK;
  if (const int r = Drained(); r != OK) return r;
  // The interaction loader has told why it failed: nothing is produced.
  if (PrepareImprovisation(ArgInt(0)) != OK) return OK;
  if (CompileCheck() != OK) return 0;
  const int r = Improvise(/*midiOutput=*/true);
  if (ScriptExecOn > 0 || c.window != wScript) return r == QUIT ? QUIT : OK;
  return ABORT;
}

// An event to the application of that signature, not waiting for its reply: true
// when the application took it. Remote events reach only a session of this system
// listening on the user's own socket; no other program has a way in.
bool DeliverRemoteEvent(uint32_t signature, const plat::HighLevel& event) {
  if (signature != kQMCreator) return false;
  plat::RemoteClient client;
  std::string why;
  return client.Connect(&why) && client.SendRaw(plat::EncodeRemoteEvent(event));
}

// Instructions 167 and 168: an event of a class and ID, with no parameters, to the
// application of a signature, which is launched when the event does not reach it.
// The transport has no priorities: both instructions send the same way.
ReturnCode SendRemoteEvent(const ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  if (!c.Run()) return OK;
  if (const int r = Drained(); r != OK) return r;
  const char* cls = ArgText(0);
  const char* id = ArgText(1);
  const char* signature = ArgText(2);
  char line[kMessageSize];
  if (ShowMessages) {
    std::snprintf(line, sizeof line, "Sending Apple Event class '%s' ID '%s' to '%s'", cls, id, signature);
    ShowMessage(YES, wMessage, line);
  }
  plat::HighLevel event;
  event.eventClass = ArgCode(0);
  event.eventId = ArgCode(1);
  const uint32_t creator = ArgCode(2);
  bool sent = DeliverRemoteEvent(creator, event);
  if (!sent && OpenApplication(creator) == OK) sent = DeliverRemoteEvent(creator, event);
  if (sent) return OK;
  std::snprintf(line, sizeof line, "\rApple Event class '%s' ID '%s' couldn't reach application '%s'…\r"_mr, cls, id,
                signature);
  Trace(line);
  return OkWait ? 0 : OK;
}

}  // namespace

bool DoPerformanceInstruction(ScriptCall& c, ReturnCode* p_r) {
  const int n = c.n;
  if (IsMidiMessage(n)) {
    *p_r = MidiMessage(c);
    return true;
  }
  switch (n) {
    case 13: case 151: *p_r = PlayWindowSelection(c); return true;
    case 85: *p_r = c.InitCheck() ? OK : PlayItem(c); return true;
    case 14: *p_r = WaitFor(c); return true;
    case 83: case 84: *p_r = c.InGlossaryOrInteraction() ? 0 : SendNumbers(c); return true;
    case 147: *p_r = ImproviseItems(c); return true;
    case 167: case 168: *p_r = SendRemoteEvent(c); return true;
    case 146:
      if (c.Run()) CurrentChannel = ArgInt(0);
      *p_r = OK;
      return true;
    case 104: *p_r = BindSynchroTag(c); return true;
    case 107: *p_r = c.window == wGlossary ? 0 : c.Run() ? ResetInteraction() : OK; return true;
    case 69: case 170: {
      if (!c.Run()) {
        *p_r = OK;
        return true;
      }
      const int r = Drained();
      *p_r = r != OK ? r : RunMenuCommand(ScriptW, n == 69 ? "Pause" : "Stop");
      return true;
    }
    case 182: case 183: {
      if (c.InGlossaryOrInteraction()) *p_r = 0;
      else if (!c.Run()) *p_r = OK;
      else *p_r = (Oms == (n == 182 ? 0 : 1)) ? Hooks.mOMS(ScriptW) : OK;
      return true;
    }
    default: break;
  }
  // The rest is refused in the Glossary and Interaction windows, the interaction
  // bindings only in the Glossary; in the check modes they do nothing.
  const bool binding = n == 15 || (n >= 89 && n <= 106) || n == 161 || n == 188 || n == 189;
  const bool known = binding || n == 17 || n == 18 || n == 148 || n == 149 || n == 150 || n == 169;
  if (!known) return false;
  if (binding ? c.window == wGlossary : c.InGlossaryOrInteraction()) {
    *p_r = 0;
    return true;
  }
  if (n == 161 && c.window != wInteraction) {
    *p_r = 0;
    return true;
  }
  if (n == 161 && CheckUsedKey(c.usedKeys, 0, 1) != 1) {
    *p_r = 0;
    return true;
  }
  if (!c.Run()) {
    *p_r = OK;
    return true;
  }
  switch (n) {
    case 17: {
      const int r = Drained();
      // The metronome ticks go on sounding while a script waits.
      *p_r = r != OK ? r : WaitPlayingTicks(ArgInt(0));
      return true;
    }
    case 18: *p_r = InitWait(ArgInt(0)); return true;
    case 148: {
      const int r = Drained();
      if (r == OK) plat::SysBeep(10);
      *p_r = r;
      return true;
    }
    case 149: case 150: OkWait = n == 149 ? 1 : 0; *p_r = OK; return true;
    case 169: {
      // The awaited event comes from the queue or through the session's socket.
      const int r = Drained();
      if (r != OK) *p_r = r;
      else *p_r = WaitKeyStrokeOrAppleEvent(' ', 0, kWaitAppleEvent, ArgCode(0), ArgCode(1), ArgText(0), ArgText(1)) == OK
                      ? OK
                      : 0;
      return true;
    }
    default: *p_r = Bind(c); return true;
  }
}
