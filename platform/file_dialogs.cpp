/*
 * Turns a request to open or save into a Prompt for Ask, and the host paths of the reply into
 * FSSpecs. Both functions clear the reply first and set validRecord last, so after an error or a
 * cancel it is false even where path or part of the selection is already filled in.
 */
#include "platform/file_dialogs.h"

#include "platform/macroman.h"
#include "platform/responder.h"

namespace plat {
namespace {

// Empty lines are dropped, so "a\n\nb\n" gives "a" and "b", and an empty string gives nothing.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    const std::size_t end = s.find('\n', start);
    const std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

int NavGetFile(const std::string& prompt, const std::vector<OSType>& types, NavReply* reply, const std::string& subject) {
  *reply = NavReply{};
  Prompt p;
  p.kind = PromptKind::OpenFile;
  p.text = prompt;
  p.subject = subject;
  p.buttons = {"Open", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 2;
  for (const OSType t : types) p.choices.push_back(FourCCText(t));
  const Reply r = Ask(p);
  if (r.cancelled) return 0;
  reply->path = r.path;
  for (const std::string& path : Lines(r.path)) {
    FSSpec spec;
    const int err = MakeSpecFromPath(path, &spec);
    if (err != 0) return err;
    bool folder = false;
    // The links are followed on a copy: the selection keeps the spec of the link that was chosen.
    FSSpec target = spec;
    const int aerr = ResolveAliasFile(&target, &folder);
    if (aerr != 0) return aerr;
    if (folder) return paramErr;
    reply->selection.push_back(spec);
  }
  reply->validRecord = !reply->selection.empty();
  return 0;
}

int NavPutFile(const std::string& prompt, const std::string& defaultName,
               const std::vector<std::string>& formats, int defaultFormat, NavReply* reply,
               const std::string& subject) {
  *reply = NavReply{};
  Prompt p;
  p.kind = PromptKind::SaveFile;
  p.text = prompt;
  p.buttons = {"Save", "Cancel"};
  p.defaultItem = 1;
  p.cancelItem = 2;
  p.initialText = defaultName;
  p.subject = subject;
  p.choices = formats;
  p.defaultChoice = defaultFormat;
  for (;;) {
    const Reply r = Ask(p);
    if (r.cancelled || r.path.empty()) return 0;
    reply->path = r.path;
    const std::vector<std::string> paths = Lines(r.path);
    // The path of a save is split too, so a name holding a line break is refused here.
    if (paths.size() != 1) return paramErr;
    FSSpec spec;
    const int err = MakeSpecFromPath(paths[0], &spec);
    // fnfErr is the usual case of a new file: MakeSpecFromPath has filled in the spec before it
    // finds nothing there.
    if (err != 0 && err != fnfErr) return err;
    if (err == 0) {
      bool folder = false;
      FSSpec target = spec;
      if (ResolveAliasFile(&target, &folder) == 0 && folder) return paramErr;
      // A file of that name is there: replacing it is the user's choice, and No
      // goes back to the dialog.
      Prompt replace;
      replace.kind = PromptKind::Question;
      replace.text = "“"_mr + std::string(spec.name) + "” already exists. Do you want to replace it?"_mr;
      replace.buttons = {"No", "Yes"};
      replace.defaultItem = 1;
      // Item 2 is Yes; any other answer, a cancel included, asks for the path again.
      if (Ask(replace).item != 2) continue;
    }
    reply->replacing = err == 0;
    reply->selection.push_back(spec);
    reply->formatChoice =
        (r.choice >= 0 && r.choice < static_cast<int>(formats.size())) ? r.choice : defaultFormat;
    reply->validRecord = true;
    return 0;
  }
}

}  // namespace plat
