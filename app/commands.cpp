/*
 * Turns a menu choice into a call of the handler that carries it out. DoCommand splits the choice
 * into menu and item, deals itself with help requests and the Apple and Script menus, and finds
 * the other handlers in the constant table Menu. It then records a successful choice and hands
 * back only the codes its caller has to act on, keeping the handler's own code in CommandResult.
 * HasCommand consults the same table, so a command entered there is both runnable and reported as
 * present. The remaining functions serve the handlers: they refuse a command with a message, clear
 * pending input before a task, and record script instructions.
 */
#include "app/commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/action_commands.h"
#include "app/device_commands.h"
#include "app/display_commands.h"
#include "app/edit_commands.h"
#include "app/file_commands.h"
#include "app/help.h"
#include "app/listing_commands.h"
#include "app/menu_bar.h"
#include "app/midi_dump_commands.h"
#include "app/open_file_command.h"
#include "app/print_commands.h"
#include "app/project_commands.h"
#include "app/prototype_commands.h"
#include "app/search_commands.h"
#include "app/settings_commands.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "app/window_commands.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/cursors.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"

namespace {

// The ids must stay consecutive, as Slot computes a position from the distance to kFirstMenu. The
// Script menu lies just past the table, (137 - 128) x 26 = 234, and is dispatched without it.
constexpr int16_t kFirstMenu = 128, kAppleMenu = 128, kFileMenu = 129, kEditMenu = 130, kSearchMenu = 131,
                  kActionMenu = 132,
                  kMiscMenu = 133, kSettingsMenu = 134, kDevicesMenu = 135, kWindowsMenu = 136, kScriptMenu = 137;
constexpr int kMaxItem = 25;

// Item 3 of the Edit menu is at (130 - 128) x 26 + 3 = 55. An item of 26 would land on slot 0 of
// the next menu, so items must be checked against kMaxItem first.
constexpr int Slot(int16_t menu, int item) { return (menu - kFirstMenu) * kMenuItemsPerMenu + item; }

// The table, filled with the handlers this version has; the other slots stay empty.
constexpr std::array<CommandHandler, kMenuTableSize> MakeMenu() {
  // The braces set every slot to null, so an item not assigned below has no command.
  std::array<CommandHandler, kMenuTableSize> slots{};
  slots[Slot(kAppleMenu, 1)] = mAbout;
  slots[Slot(kFileMenu, 1)] = mNewProject;
  slots[Slot(kFileMenu, 2)] = mLoadProject;
  slots[Slot(kFileMenu, 4)] = mOpenFile;
  slots[Slot(kFileMenu, 5)] = mClearWindow;
  slots[Slot(kFileMenu, 6)] = mGoAway;
  slots[Slot(kFileMenu, 7)] = mSaveFile;
  slots[Slot(kFileMenu, 8)] = mSaveAs;
  slots[Slot(kFileMenu, 9)] = mRevert;
  slots[Slot(kFileMenu, 10)] = mGetInfo;
  slots[Slot(kFileMenu, 12)] = mLoadSettings;
  slots[Slot(kFileMenu, 13)] = mSaveSettings;
  slots[Slot(kFileMenu, 14)] = mSaveSettingsAs;
  slots[Slot(kFileMenu, 15)] = mSaveStartup;
  slots[Slot(kFileMenu, 17)] = mMakeGrammarFromTable;
  slots[Slot(kFileMenu, 18)] = mReceiveMIDI;
  slots[Slot(kFileMenu, 19)] = mSendMIDI;
  slots[Slot(kFileMenu, 20)] = mLoadTimePattern;
  slots[Slot(kFileMenu, 22)] = mPageSetup;
  slots[Slot(kFileMenu, 23)] = mPrint;
  slots[Slot(kFileMenu, 25)] = mQuit;
  // Numbers left out, here 2 and 7 among others, keep a null slot; DoCommand does nothing for them
  // and answers OK.
  slots[Slot(kEditMenu, 1)] = mUndo;
  slots[Slot(kEditMenu, 3)] = mCut;
  slots[Slot(kEditMenu, 4)] = mCopy;
  slots[Slot(kEditMenu, 5)] = mPaste;
  slots[Slot(kEditMenu, 6)] = mClear;
  slots[Slot(kEditMenu, 8)] = mSelectAll;
  slots[Slot(kEditMenu, 10)] = mText;
  slots[Slot(kEditMenu, 11)] = mToken;
  slots[Slot(kEditMenu, 13)] = mTypeNote;
  slots[Slot(kEditMenu, 15)] = mPickPerformanceControl;
  slots[Slot(kEditMenu, 16)] = mPickGrammarProcedure;
  slots[Slot(kSearchMenu, 1)] = mFind;
  slots[Slot(kSearchMenu, 2)] = mEnterFind;
  slots[Slot(kSearchMenu, 3)] = mFindAgain;
  slots[Slot(kSearchMenu, 5)] = mCheckVariables;
  slots[Slot(kSearchMenu, 6)] = mListTerminals;
  slots[Slot(kSearchMenu, 7)] = mListReserved;
  slots[Slot(kSearchMenu, 8)] = mBalance;
  slots[Slot(kActionMenu, 1)] = mCompile;
  slots[Slot(kActionMenu, 2)] = mProduce;
  slots[Slot(kActionMenu, 3)] = mCheckDeterminism;
  slots[Slot(kActionMenu, 4)] = mTemplates;
  slots[Slot(kActionMenu, 5)] = mAnalyze;
  slots[Slot(kActionMenu, 6)] = mPlaySelectionOrPrototype;
  slots[Slot(kActionMenu, 7)] = mExpandSelection;
  slots[Slot(kActionMenu, 8)] = mCaptureSelection;
  slots[Slot(kActionMenu, 9)] = mShowPeriods;
  slots[Slot(kActionMenu, 10)] = mExecuteScript;
  slots[Slot(kActionMenu, 11)] = mTransliterateFile;
  slots[Slot(kActionMenu, 13)] = mPause;
  slots[Slot(kActionMenu, 14)] = mResume;
  slots[Slot(kActionMenu, 15)] = mStop;
  slots[Slot(kActionMenu, 17)] = mResetSessionTime;
  slots[Slot(kActionMenu, 18)] = mTellSessionTime;
  slots[Slot(kActionMenu, 20)] = mHelp;
  slots[Slot(kMiscMenu, 1)] = m9pt;
  slots[Slot(kMiscMenu, 2)] = m10pt;
  slots[Slot(kMiscMenu, 3)] = m11pt;
  slots[Slot(kMiscMenu, 4)] = m12pt;
  slots[Slot(kMiscMenu, 5)] = m13pt;
  slots[Slot(kMiscMenu, 6)] = m14pt;
  slots[Slot(kMiscMenu, 7)] = m16pt;
  slots[Slot(kMiscMenu, 8)] = m18pt;
  slots[Slot(kMiscMenu, 10)] = mChangeColor;
  slots[Slot(kMiscMenu, 11)] = mUseGraphicsColor;
  slots[Slot(kMiscMenu, 12)] = mUseTextColor;
  slots[Slot(kMiscMenu, 14)] = mAzerty;
  slots[Slot(kMiscMenu, 15)] = mQwerty;
  slots[Slot(kMiscMenu, 17)] = mUseBullet;
  slots[Slot(kMiscMenu, 19)] = mSplitTimeObjects;
  slots[Slot(kMiscMenu, 20)] = mSplitVariables;
  slots[Slot(kSettingsMenu, 1)] = mMetronom;
  slots[Slot(kSettingsMenu, 2)] = mComputationSettings;
  slots[Slot(kSettingsMenu, 3)] = mInputOutputSettings;
  slots[Slot(kSettingsMenu, 4)] = mRandomSequence;
  slots[Slot(kSettingsMenu, 5)] = mTimeAccuracy;
  slots[Slot(kSettingsMenu, 6)] = mBufferSize;
  slots[Slot(kSettingsMenu, 7)] = mGraphicSettings;
  slots[Slot(kSettingsMenu, 8)] = mDefaultPerformanceValues;
  slots[Slot(kSettingsMenu, 9)] = mDefaultStrikeMode;
  slots[Slot(kSettingsMenu, 10)] = mFileSavePreferences;
  slots[Slot(kSettingsMenu, 11)] = mTuning;
  slots[Slot(kSettingsMenu, 13)] = mFrenchConvention;
  slots[Slot(kSettingsMenu, 14)] = mEnglishConvention;
  slots[Slot(kSettingsMenu, 15)] = mIndianConvention;
  slots[Slot(kSettingsMenu, 16)] = mKeyConvention;
  slots[Slot(kSettingsMenu, 18)] = mPianoRoll;
  slots[Slot(kDevicesMenu, 1)] = mMIDI;
  slots[Slot(kDevicesMenu, 2)] = mMIDIfile;
  slots[Slot(kDevicesMenu, 3)] = mCsound;
  slots[Slot(kDevicesMenu, 6)] = mMIDIinputcheck;
  slots[Slot(kDevicesMenu, 7)] = mMIDIoutputcheck;
  slots[Slot(kDevicesMenu, 8)] = mMIDIfilter;
  slots[Slot(kDevicesMenu, 10)] = mMIDIorchestra;
  slots[Slot(kDevicesMenu, 11)] = mCsoundInstrumentsSpecs;
  slots[Slot(kDevicesMenu, 13)] = mShowCMSettings;
  slots[Slot(kDevicesMenu, 14)] = mOpenAudioMidiSetup;
  slots[Slot(kWindowsMenu, 1)] = mGrammar;
  slots[Slot(kWindowsMenu, 2)] = mAlphabet;
  slots[Slot(kWindowsMenu, 3)] = mData;
  slots[Slot(kWindowsMenu, 4)] = mMiscSettings;
  slots[Slot(kWindowsMenu, 5)] = mObjectPrototypes;
  slots[Slot(kWindowsMenu, 6)] = mTimeBase;
  slots[Slot(kWindowsMenu, 7)] = mInteraction;
  slots[Slot(kWindowsMenu, 8)] = mScript;
  slots[Slot(kWindowsMenu, 9)] = mGlossary;
  slots[Slot(kWindowsMenu, 10)] = mKeyboard;
  slots[Slot(kWindowsMenu, 12)] = mControlPannel;
  slots[Slot(kWindowsMenu, 14)] = mGraphic;
  slots[Slot(kWindowsMenu, 15)] = mTrace;
  slots[Slot(kWindowsMenu, 16)] = mStartString;
  slots[Slot(kWindowsMenu, 17)] = mScrap;
  slots[Slot(kWindowsMenu, 18)] = mNotice;
  slots[Slot(kWindowsMenu, 20)] = mFAQ;
  slots[Slot(kWindowsMenu, 22)] = mShowMessages;
  return slots;
}

// The cast to unsigned makes the shift bring in zeros. The choice 0x00840002 gives menu 0x84,
// which is 132, and item 2: the Action menu's mProduce.
int16_t MenuOf(int32_t choice) { return static_cast<int16_t>(static_cast<uint32_t>(choice) >> 16); }
int ItemOf(int32_t choice) { return static_cast<int>(choice & 0xFFFF); }

// The help entry of the item: its text up to a line end.
ReturnCode ShowHelpOf(int16_t menu, int item) {
  // Help is good for one choice: it is cleared here, so the next choice runs its command again.
  Help = 0;
  std::string text = plat::GetMenuItemText(plat::GetMenuHandle(menu), item);
  // Without a line end the search gives npos, and substr then keeps the whole text.
  text = text.substr(0, text.find_first_of("\r\n"));
  // The filter needs a buffer it can write to; text beyond 255 characters is cut.
  char selector[256];
  std::snprintf(selector, sizeof selector, "%s", text.c_str());
  FilterHelpSelector(selector);
  DisplayHelp(selector);
  return OK;
}

// These five codes reach DoCommand's caller; anything else, NO included, becomes OK there.
bool PassedUp(int r) { return r == QUIT || r == RESUME || r == STOP || r == ABORT || r == UNDO; }

// An instruction template of the Script menu goes into the window where it is
// written: an "IN " line into the Interaction window, item 4 into the Glossary,
// otherwise into the Script window, or into w when w is the last edited window.
ReturnCode InsertTemplate(int w, int item) {
  // The Script menu isn't held to kMaxItem, so its limit is set here: the last item accepted is
  // MaxScriptInstructions + 2.
  if (item >= MaxScriptInstructions + 3) return OK;
  const std::string text = plat::GetMenuItemText(plat::GetMenuHandle(kScriptMenu), item);
  if (text.empty()) return OK;
  int target = wScript;
  bool asLine = true;
  // Searching backwards from position 0 can only match at the very start, so an "IN " further
  // along doesn't count. This test comes first and wins over the item number and over w.
  if (text.rfind("IN ", 0) == 0) {
    target = wInteraction;
  } else if (item == 4) {
    target = wGlossary;
  } else if (w == LastEditWindow && IsWindowIndex(w) && Editable[w]) {
    // w must be both the last edited window and editable; otherwise the template goes to the
    // Script window.
    target = w;
    // The Script, Glossary and Interaction windows take the template as a line of its own; in
    // other windows it is inserted within the text.
    asLine = w == wScript || w == wGlossary || w == wInteraction;
  }
  if (asLine) Println(target, text.c_str());
  else Print(target, text.c_str());
  ShowSelect(1, target);
  return OK;
}

}  // namespace

// A const at namespace scope would be private to its source file; the extern declaration in the
// header is what makes it visible to others.
const std::array<CommandHandler, kMenuTableSize> Menu = MakeMenu();

namespace {

// The handler at the choice's slot (menus 128 to 136), or null.
CommandHandler HandlerOf(int32_t choice) {
  const int16_t menu = MenuOf(choice);
  const int item = ItemOf(choice);
  // The Script menu is excluded because its slots would begin at 234, one past the end of the
  // table. The highest slot let through is (136 - 128) x 26 + 25 = 233, the last one.
  if (menu < kFirstMenu || menu >= kScriptMenu || item <= 0 || item > kMaxItem) return nullptr;
  const int slot = Slot(menu, item);
  return slot >= 0 && slot < kMenuTableSize ? Menu[static_cast<std::size_t>(slot)] : nullptr;
}

}  // namespace

int app::DoCommand(int w, int32_t choice) {
  // Set before any return, so a choice that never reaches a table handler doesn't leave the
  // previous command's result behind.
  CommandResult = OK;
  plat::SetCursorById(plat::watchCursor);
  plat::HiliteMenu(0);
  const int16_t menu = MenuOf(choice);
  const int item = ItemOf(choice);
  if (menu < kFirstMenu || menu > kScriptMenu || item <= 0) return NO;
  // Script menu items may go beyond 25, since InsertTemplate has its own limit.
  if (menu != kScriptMenu && item > kMaxItem) return NO;
  // Tested before any dispatch, so asking for help about a command never runs it.
  if (Help) return ShowHelpOf(menu, item);
  if (menu == kAppleMenu) {
    Option = 0;
    if (item == 1) return mAbout(w);
    // The other items bring w back to the front (and restart the tick cycles, with the
    // time base).
    if (IsWindowIndex(w) && Window[w] != nullptr) plat::SelectWindow(Window[w]);
    return OK;
  }
  if (menu == kScriptMenu) {
    Option = 0;
    if (item == 1) return mCheckScript(w);
    return InsertTemplate(w, item);
  }
  if (menu == kActionMenu || menu == kWindowsMenu) {
    // Values typed in the dialog must be taken in before an Action or Windows command uses them.
    // If that fails, the handler isn't called and the failing code is returned as it is, even a
    // NO.
    const int r = GetDialogValues(w);
    if (r != OK) return r;
  }
  const CommandHandler handler = HandlerOf(choice);
  // Taken before the handler runs, because some handlers, such as mCompile, record an instruction
  // of their own; RecordMenuChoice gets the earlier count along with the choice.
  const int64_t recorded = RecordedLineCount();
  // An empty slot counts as a command that succeeded.
  const int r = handler != nullptr ? handler(w) : OK;
  // Keeps the code before it is reduced: when mProduce returns NO, the caller sees OK but
  // CommandResult still says NO.
  CommandResult = r;
  if (r == OK) RecordMenuChoice(choice, recorded);
  Panic = 0;
  Option = 0;
  return PassedUp(r) ? r : OK;
}

// Stricter than DoCommand: an empty slot gives false here although DoCommand answers OK, and so do
// the Apple menu's items after the first.
bool HasCommand(int32_t choice) {
  // The Script menu's first item checks the script; its other items insert templates.
  if (MenuOf(choice) == kScriptMenu) return ItemOf(choice) == 1;
  return HandlerOf(choice) != nullptr;
}

// The 0 given for a null text is a choice that DoCommand rejects with NO, as its menu id is below
// 128.
int32_t app::MenuChoiceOf(const char* text) { return text == nullptr ? 0 : plat::FindMenuItem(text); }

ReturnCode NotInThisVersion(const char* what) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "%s is not available in this version", what);
  return RefuseCommand(text);
}

ReturnCode RefuseCommand(const char* why) {
  ShowMessage(1, wMessage, why);
  // The window may be hidden, since Preamble hides it at the start of many commands; without this
  // the reason could go unseen.
  if (Window[wMessage] != nullptr) plat::ShowWindow(Window[wMessage]);
  TellFailure(why);
  // ABORT is one of the codes DoCommand passes up, so a script or other caller learns of the
  // refusal as well as the user.
  return ABORT;
}

void Preamble() {
  ReadKeyBoardOn = 0;
  // -1 means that no control is waiting for its argument.
  Jcontrol = -1;
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
}

void RecordInstruction(int n, const char* text) {
  char argument[kMessageSize];
  // A null text is recorded as an empty pair of quotes, so the instruction still has an argument.
  std::snprintf(argument, sizeof argument, "\"%s\"", text != nullptr ? text : "");
  AppendScriptWith(n, argument);
}
