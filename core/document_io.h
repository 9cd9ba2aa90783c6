#pragma once
// Writing and reading documents: the header lines, whole window texts as plain
// text or HTML, the end of a document, and whole files read into a window.
//
// A document written as plain text begins with two lines ended by CR:
//   "// Quelmor version %s"                  (VersionName[Version])
//   "// %s file saved as '%s'. %s"           (WindowName[w], the file name, the date)
// ("// File saved as '%s'. %s" for a file of no window). As HTML it begins with
// five head lines ended by CR LF, then the same two lines ended by "<BR>" CR LF,
// and ends with CR LF "<HR>" CR LF "</BODY>" CR LF "</HTML>" CR LF. Scrap, Help and
// Notice get no header lines.
//
// Reading takes CR, LF and CR LF line ends, UTF-8 text, the DOS character set of a
// file with CR LF line ends, and HTML when the file begins as an HTML page; a
// document saved again keeps the line ends and character set it was read with.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/files.h"

// While it lives, the text written to refnum (by the functions below) takes form:
// CR becomes form's line end, Mac Roman its character set, and a UTF-8 text with a
// mark begins with it. Nothing changes for the system's own form.
class FormWriting {
 public:
  FormWriting(int16_t refnum, const DocumentForm& form);
  ~FormWriting();
  FormWriting(const FormWriting&) = delete;
  FormWriting& operator=(const FormWriting&) = delete;

 private:
  bool active_ = false;
};

// The form of a document's bytes, as reading it tells it: the first line end, and the
// character set (UTF-8 with or without its mark, the DOS set of a text with CR LF line
// ends, Mac Roman; plain ASCII with LF line ends counts as UTF-8).
DocumentForm FormOfBytes(const std::string& bytes);
// The form of the open file refnum, its position left as it was; the system's own form
// for an empty file or one that can't be read.
DocumentForm FormOfFile(int16_t refnum);

ReturnCode NoReturnWriteToFile(const char* s, int16_t refnum);            // 1; 0 for -1; ABORT on a write error
// s (as a one-line HTML fragment when html is set), then the line end: eol 0 CR,
// 1 CR LF, 2 LF, any other none. 1; 0 for -1; ABORT on a write error.
ReturnCode WriteToFile(int html, int eol, const char* s, int16_t refnum);
ReturnCode WriteHeader(int w, int16_t refnum, const plat::FSSpec& spec);   // 1; 0 for -1; ABORT
// Window w's text up to length, trailing white space cut to one character: in one
// piece when plain with eol 0, else line by line (HTML lines broken with CR LF when
// htmlmode is 1). 1; 0 for a window without text or -1; ABORT or the failing write's result.
ReturnCode WriteFile(int htmlmode, int eol, int16_t refnum, int w, int32_t length);
ReturnCode WriteEnd(int w, int16_t refnum);                                 // 1; 0 for -1
// The whole open file as window w would hold it (Mac Roman with CR line ends), read
// without touching w's text: the text, whether it was an HTML page, the form it was
// in, and the characters it held that the text can't.
struct DocumentRead {
  std::string text;
  int html = 0;
  DocumentForm form;
  std::u32string lost;
};
// OK; NO after a read error (what was read is in *out) or for a window without text;
// ABORT when memory fails.
ReturnCode ReadDocument(int w, int16_t refnum, DocumentRead* out);
// Appends the open file to w's text (insertion point at the start afterwards) and
// sets IsHTML[w] and ReadForm[w] from what it read. 1; 0 for a window without text or after a read
// error (what was read stays); ABORT when memory fails.
ReturnCode ReadFile(int w, int16_t refnum);
// Reads the open file and, only once it was read whole, replaces w's text with it
// (IsHTML[w] and ReadForm[w] follow it; the caret at the start). OK; NO after a read
// error or when the text can't hold it, ABORT when memory fails: w's text is then as it was.
ReturnCode ReadFileReplacing(int w, int16_t refnum);

