// The host for real terminals. ncurses sets the terminal modes and reads the terminal
// description; keys are read from standard input by hand and decoded by terminal::DecodeBytes, so
// that waiting blocks in poll() and a lone Esc can be told from the start of a sequence with a
// short timeout. Frames go out in one write() built from the description's strings where the
// terminal allows it (FrameWriter), and through ncurses' refresh otherwise.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decoder.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform {
namespace {

// A lone Esc is settled this long after it came when nothing follows it.
constexpr int kEscapeWaitMs = 40;
// The PC's type-ahead store held 15 keys; further keys were lost.
constexpr std::size_t kTypeAheadLimit = 15;
// Reads of 256 bytes at most that emptying the type-ahead makes, so that a flood cannot hold it.
constexpr int kDiscardReads = 256;

enum class Colours { kNone, kEight, kSixteen };

// Rows are compared as bytes: a cell has no padding.
static_assert(sizeof(Cell) == 3 && std::has_unique_object_representations_v<Cell>);

struct Session {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = false;
  Colours colours = Colours::kNone;
  bool exactPairs = false;  // enough colour pairs to leave pair 0 (the terminal's default) unused
  bool tooSmall = false;
  bool frameValid = false;  // shown holds what the terminal shows
  Cell shown[kRows][kColumns];
};

Session session;
terminal::KeyDecoder decoder;
std::deque<std::string> typeAhead;
double pendingSince = 0;  // when the decoder began to hold an unfinished sequence
bool hungUp = false;      // the terminal went away

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resized = 0;

// What the signal handlers need to give the terminal back with fcntl(), write(), tcflush() and
// tcsetattr() alone. Changed only while the ending signals are held (SignalsHeld).
termios savedTermios{};
volatile sig_atomic_t modesChanged = 0;  // the terminal's modes are not savedTermios now
char restoreBytes[256];
volatile sig_atomic_t restoreLength = 0;  // 0 while no screen session needs leaving

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// A string capability without its padding marks ("$<5>"), which no pseudo-terminal needs.
std::string Unpadded(const char* text) {
  std::string plain;
  if (!Usable(text)) return plain;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    plain += *p;
  }
  return plain;
}

void Wake() {
  const int saved = errno;
  const char byte = 0;
  if (wakePipe[1] >= 0 && write(wakePipe[1], &byte, 1) < 0) {
    // A full pipe already wakes the waiter.
  }
  errno = saved;
}

void OnResize(int) {
  resized = 1;
  Wake();
}

// Writes the restore bytes from the start without ever blocking; true when all of them went.
bool SendRestoreBytes(std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t sent = write(STDOUT_FILENO, restoreBytes + done, length - done);
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

// Gives the terminal back from a signal handler: the bytes that leave the screen session, sent
// once without blocking, and the modes as they were. A terminal that does not read cannot hold
// the program: what it has not taken yet is dropped to make room, and what still does not fit is
// dropped too.
void RestoreTerminal() {
  const int savedErrno = errno;
  const auto length = static_cast<std::size_t>(restoreLength);
  if (length > 0) {
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    if (!SendRestoreBytes(length)) {
      tcflush(STDOUT_FILENO, TCOFLUSH);
      SendRestoreBytes(length);
    }
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
  }
  if (modesChanged != 0) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
  errno = savedErrno;
}

// Ends the program at once, wherever it is: no step but a byte's write and sync (which holds the
// signal) needs finishing, and the files are closed between steps.
void OnEndingSignal(int signal) {
  RestoreTerminal();
  _exit(128 + signal);
}

void OnCrash(int signal) {
  RestoreTerminal();
  raise(signal);  // the handler was reset on entry: this ends the process as the signal would
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Holds the ending signals while the state their handler reads changes, so that it never sees it
// half made.
struct SignalsHeld {
  sigset_t before{};
  SignalsHeld() {
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, &before);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

void InstallSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  const sigset_t ending = EndingSignals();
  struct sigaction action {};
  // A second signal waits while the first handler gives the terminal back.
  action.sa_mask = ending;
  for (int signal : kCrashSignals) sigaddset(&action.sa_mask, signal);
  action.sa_handler = OnEndingSignal;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&ending, signal) == 1) sigaction(signal, &action, nullptr);
  }
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A write over the file size limit then fails with EFBIG, which the error report shows.
  action.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &action, nullptr);
  // Installed before ncurses starts, so that ncurses leaves resizing to this host. After a stop
  // the whole frame is drawn again, as after a resize: the terminal may show other things now.
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  sigaction(SIGCONT, &action, nullptr);
  // Raw mode delivers Ctrl-Z as a key. Ignored, SIGTSTP keeps ncurses from installing its
  // handler, which would block the signal around every refresh and repaint from ncurses' own copy
  // of the screen, which the frame writer does not keep up to date.
  action.sa_handler = SIG_IGN;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  action.sa_handler = OnCrash;
  for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

// Non-canonical input without echo while a key is read before the screen session exists (the
// error report of a missing description file); the old modes come back at the end of the scope,
// or from the signal handler when a signal ends the program first.
struct TemporaryRawInput {
  termios old{};
  bool changed = false;
  TemporaryRawInput() {
    InstallSignals();
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &old) != 0) return;
    {
      SignalsHeld held;
      savedTermios = old;
      modesChanged = 1;
    }
    termios raw = old;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~TemporaryRawInput() {
    if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &old);
    modesChanged = 0;
  }
  TemporaryRawInput(const TemporaryRawInput&) = delete;
  TemporaryRawInput& operator=(const TemporaryRawInput&) = delete;
};

void QueueKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (session.tooSmall) {
      // While the size notice shows, the editor sees no key; Alt-Q still ends the program.
      if (key == ExtendedKey(kKeyAltQ)) QuitWithAltQ();
      continue;
    }
    if (typeAhead.size() < kTypeAheadLimit) typeAhead.push_back(key);
  }
}

void TakeBytes(std::string_view bytes) {
  std::vector<std::string> keys;
  const bool wasPending = terminal::DecoderPending(decoder);
  terminal::DecodeBytes(decoder, bytes, keys);
  if (terminal::DecoderPending(decoder) && (!wasPending || !keys.empty())) pendingSince = NowMs();
  QueueKeys(keys);
}

// An unfinished sequence that waited long enough is taken as typed (a lone Esc, an Alt key).
void SettleEscape() {
  if (!terminal::DecoderPending(decoder) || NowMs() - pendingSince < kEscapeWaitMs) return;
  std::vector<std::string> keys;
  terminal::DecodeTimeout(decoder, keys);
  QueueKeys(keys);
}

int PairIndex(int fg, int bg) {
  const int index = (fg ^ 7) * 8 + bg;  // light grey on black becomes 0
  return session.exactPairs ? index + 1 : index;
}

short AnsiColour(int palette) {
  static constexpr short kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const bool bright = session.colours == Colours::kSixteen && palette >= 8;
  return static_cast<short>(kAnsi[palette % 8] + (bright ? 8 : 0));
}

void SetUpColours() {
  const char* noColour = std::getenv("NO_COLOR");
  session.colours = Colours::kNone;
  if ((noColour && *noColour) || !has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    session.colours = Colours::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    session.colours = Colours::kEight;
  } else {
    return;
  }
  const int foregrounds = session.colours == Colours::kSixteen ? 16 : 8;
  session.exactPairs = COLOR_PAIRS > foregrounds * 8;
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      const int pair = PairIndex(fg, bg);
      if (pair != 0) init_pair(static_cast<short>(pair), AnsiColour(fg), AnsiColour(bg));
    }
  }
}

void CellLook(const Cell& cell, attr_t& attributes, short& pair) {
  attributes = A_NORMAL;
  pair = 0;
  switch (session.colours) {
    case Colours::kNone:
      // Without colours the highlighted grid cell (light grey background) must still show.
      if (cell.bg == 7) attributes = A_REVERSE;
      break;
    case Colours::kEight:
      if (cell.fg >= 8) attributes = A_BOLD;
      pair = static_cast<short>(PairIndex(cell.fg % 8, cell.bg % 8));
      break;
    case Colours::kSixteen: pair = static_cast<short>(PairIndex(cell.fg % 16, cell.bg % 8)); break;
  }
}

void DrawCell(int row, int column, const Cell& cell) {
  attr_t attributes;
  short pair;
  CellLook(cell, attributes, pair);
  wchar_t text[2] = {0, 0};
  if (session.utf8) {
    text[0] = static_cast<wchar_t>(terminal::Cp437ToUnicode(cell.code));
    if (wcwidth(text[0]) != 1) text[0] = 0;
  }
  if (text[0] == 0) {
    const terminal::NarrowGlyph narrow = terminal::Cp437Narrow(cell.code);
    if (narrow.lineDrawing) {
      mvwaddch(stdscr, row, column,
               NCURSES_ACS(narrow.ch) | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
      return;
    }
    text[0] = static_cast<wchar_t>(static_cast<unsigned char>(narrow.ch));
  }
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  // The bottom-right cell reports an error because the cursor cannot move past it; it is drawn.
  mvwadd_wch(stdscr, row, column, &shown);
}

// How a cell shows: attributes and colours as the terminal takes them (ANSI numbers; -1 is the
// terminal's default colour, -2 not known).
struct Look {
  bool bold = false;
  bool reverse = false;
  short fg = -2;
  short bg = -2;
  bool operator==(const Look&) const = default;
};

// Sends frames with the strings of the terminal description, one write() per frame, without the
// attribute reset and signal blocking that ncurses adds to every refresh. It shows every cell as
// DrawCell and ncurses would; terminals it cannot serve that way keep ncurses' refresh.
struct FrameWriter {
  bool enabled = false;
  std::string sgr0, bold, reverse, enterAcs, exitAcs;
  std::string foreground[16], background[16];
  const char* cup = nullptr;
  std::string cursorAt[kRows][kColumns];  // filled on first use
  std::string glyph[256];
  bool glyphAcs[256] = {};
  std::string out;
  bool lookKnown = false;
  Look look;
  enum class Acs { kOff, kOn, kUnknown } acs = Acs::kOff;
  int row = -1;  // where the terminal's cursor is; -1: not known
  int column = -1;
  bool sent = false;  // frames went out since ncurses last sent anything
};

FrameWriter writer;

Look LookOf(const Cell& cell) {
  attr_t attributes;
  short pair;
  CellLook(cell, attributes, pair);
  Look look;
  look.bold = (attributes & A_BOLD) != 0;
  look.reverse = (attributes & A_REVERSE) != 0;
  (void)pair;  // without default colours, ncurses' pair 0 is light grey on black as well
  if (session.colours == Colours::kNone) {
    look.fg = look.bg = -1;
  } else {
    look.fg = AnsiColour(session.colours == Colours::kSixteen ? cell.fg % 16 : cell.fg % 8);
    look.bg = AnsiColour(cell.bg % 8);
  }
  return look;
}

void EncodeUtf8(char32_t c, std::string& text) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Takes the strings the frames need from the terminal description, after ncurses has set up its
// line-drawing table. Leaves the writer off where a capability is missing or the terminal needs
// care that ncurses' refresh gives: no cursor addressing, a last column that scrolls, moving the
// cursor unsafe while colours or attributes are on, or attributes that exclude colours.
void SetUpFrameWriter() {
  FrameWriter& w = writer;
  w.enabled = false;
  w.cup = tigetstr("cup");
  w.sgr0 = Unpadded(tigetstr("sgr0"));
  if (!Usable(w.cup) || w.sgr0.empty()) return;
  if (tigetflag("am") > 0 && tigetflag("xenl") <= 0) return;
  if (tigetflag("msgr") <= 0) return;
  bool needsAcs = false;
  for (int code = 0; code < 256; ++code) {
    std::string& text = w.glyph[code];
    text.clear();
    w.glyphAcs[code] = false;
    if (session.utf8) {
      const char32_t unicode = terminal::Cp437ToUnicode(static_cast<std::uint8_t>(code));
      if (wcwidth(static_cast<wchar_t>(unicode)) == 1) {
        EncodeUtf8(unicode, text);
        continue;
      }
    }
    const terminal::NarrowGlyph narrow = terminal::Cp437Narrow(static_cast<std::uint8_t>(code));
    char shown = narrow.ch;
    if (narrow.lineDrawing) {
      const chtype mapped = NCURSES_ACS(narrow.ch);
      if ((mapped & A_CHARTEXT) != 0) shown = static_cast<char>(mapped & A_CHARTEXT);
      w.glyphAcs[code] = (mapped & A_ALTCHARSET) != 0;
      needsAcs = needsAcs || w.glyphAcs[code];
    }
    text = std::string(1, shown);
  }
  if (needsAcs) {
    w.enterAcs = Unpadded(tigetstr("smacs"));
    w.exitAcs = Unpadded(tigetstr("rmacs"));
    if (w.enterAcs.empty() || w.exitAcs.empty()) return;
  }
  switch (session.colours) {
    case Colours::kNone:
      w.reverse = Unpadded(tigetstr("rev"));
      if (w.reverse.empty()) return;
      break;
    case Colours::kEight:
      w.bold = Unpadded(tigetstr("bold"));
      if (w.bold.empty()) return;
      [[fallthrough]];
    case Colours::kSixteen: {
      const char* setaf = tigetstr("setaf");
      const char* setab = tigetstr("setab");
      const int noColourVideo = tigetnum("ncv");
      if (!Usable(setaf) || !Usable(setab) || noColourVideo > 0) return;
      const int count = session.colours == Colours::kSixteen ? 16 : 8;
      for (int colour = 0; colour < count; ++colour) {
        w.foreground[colour] = Unpadded(tiparm(setaf, colour));
        w.background[colour] = Unpadded(tiparm(setab, colour));
      }
      break;
    }
  }
  w.out.reserve(8192);
  for (auto& row : w.cursorAt) {
    for (std::string& text : row) text.clear();
  }
  w.lookKnown = false;
  w.acs = FrameWriter::Acs::kOff;
  w.row = w.column = -1;
  w.sent = false;
  w.enabled = true;
}

const std::string& CursorAt(int row, int column) {
  std::string& text = writer.cursorAt[row][column];
  if (text.empty()) text = Unpadded(tiparm(writer.cup, row, column));
  return text;
}

void ResetAttributes() {
  writer.out += writer.sgr0;
  writer.look = Look{};  // sgr0 need not reset the colours on every terminal
  writer.lookKnown = true;
  if (writer.acs == FrameWriter::Acs::kOn) writer.acs = FrameWriter::Acs::kUnknown;
}

void SetLook(const Look& wanted) {
  FrameWriter& w = writer;
  if (w.lookKnown && w.look == wanted) return;
  if (!w.lookKnown || (w.look.bold && !wanted.bold) || (w.look.reverse && !wanted.reverse)) {
    ResetAttributes();
  }
  if (wanted.bold && !w.look.bold) w.out += w.bold;
  if (wanted.reverse && !w.look.reverse) w.out += w.reverse;
  if (wanted.fg >= 0) {  // without colours (-1) sgr0 has left the terminal's own
    if (w.look.fg != wanted.fg) w.out += w.foreground[wanted.fg];
    if (w.look.bg != wanted.bg) w.out += w.background[wanted.bg];
  }
  w.look = wanted;
}

void SetAcs(bool on) {
  FrameWriter& w = writer;
  const FrameWriter::Acs wanted = on ? FrameWriter::Acs::kOn : FrameWriter::Acs::kOff;
  if (w.acs == wanted) return;
  w.out += on ? w.enterAcs : w.exitAcs;
  w.acs = wanted;
}

void MoveTo(int row, int column) {
  if (writer.row == row && writer.column == column) return;
  writer.out += CursorAt(row, column);
  writer.row = row;
  writer.column = column;
}

void EmitCell(int column, const Cell& cell) {
  FrameWriter& w = writer;
  SetLook(LookOf(cell));
  if (w.glyphAcs[cell.code] || w.acs != FrameWriter::Acs::kOff) SetAcs(w.glyphAcs[cell.code]);
  w.out += w.glyph[cell.code];
  // Past the last column the terminal holds a pending line end: the next cell needs a move.
  w.column = column + 1 < kColumns ? column + 1 : -1;
  if (w.column < 0) w.row = -1;
}

// Goes to row, column. From the cursor's place on the same row, the unchanged cells between are
// written again where that takes fewer bytes than a cursor move.
void ReachCell(const ConsoleState& console, int row, int column) {
  FrameWriter& w = writer;
  if (w.row == row && w.column >= 0 && w.column < column && w.lookKnown) {
    const std::size_t moveSize = CursorAt(row, column).size();
    const std::size_t start = w.out.size();
    const Look look = w.look;
    const FrameWriter::Acs acs = w.acs;
    const int from = w.column;
    for (int c = from; c < column && w.out.size() - start < moveSize; ++c) {
      EmitCell(c, console.cells[row][c]);
    }
    if (w.out.size() - start < moveSize) return;
    w.out.resize(start);
    w.look = look;
    w.acs = acs;
    w.row = row;
    w.column = from;
  }
  MoveTo(row, column);
}

void WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EAGAIN) {
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal went away; reading reports the hangup
    }
  }
}

// Leaves the terminal in the state ncurses believes it in (normal attributes, the normal
// character set, the cursor where its last refresh left it) before ncurses sends anything itself.
void HandBackToCurses() {
  if (!writer.enabled || !writer.sent) return;
  writer.sent = false;
  writer.out.clear();
  ResetAttributes();
  SetAcs(false);
  const int row = std::clamp(getcury(curscr), 0, kRows - 1);
  const int column = std::clamp(getcurx(curscr), 0, kColumns - 1);
  writer.out += CursorAt(row, column);
  WriteOut(writer.out);
  writer.lookKnown = false;
  writer.row = writer.column = -1;
}

void ShowSizeNotice() {
  char needs[48];
  char has[48];
  std::snprintf(needs, sizeof needs, "needs %dx%d,", kColumns, kRows);
  std::snprintf(has, sizeof has, "has %dx%d.", COLS, LINES);
  const char* lines[] = {"Terminal too small:", needs, has, "Alt-Q quits."};
  int row = 0;
  for (const char* line : lines) mvwaddnstr(stdscr, row++, 0, line, COLS);
  wrefresh(stdscr);
}

// Calls draw for every cell that differs from the frame last shown (all of them when none is
// valid) and records it as shown. Rows are compared whole first: most do not change.
template <class Draw>
void ForEachChangedCell(const ConsoleState& console, Draw draw) {
  for (int r = 0; r < kRows; ++r) {
    if (session.frameValid &&
        std::memcmp(session.shown[r], console.cells[r], sizeof session.shown[r]) == 0) {
      continue;
    }
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = console.cells[r][c];
      if (session.frameValid && session.shown[r][c] == cell) continue;
      draw(r, c, cell);
      session.shown[r][c] = cell;
    }
  }
  session.frameValid = true;
}

// Sends the cells that changed since the last frame, then places the cursor.
void Present() {
  if (session.tooSmall) return;
  const ConsoleState& console = Console();
  const int cursorRow = std::clamp(console.row, 1, kRows) - 1;
  const int cursorColumn = std::clamp(console.column, 1, kColumns) - 1;
  if (!writer.enabled || !session.frameValid) {
    // ncurses draws whole frames (after a clearing it knows how to do cheaply) and every frame on
    // terminals the writer does not serve.
    HandBackToCurses();
    ForEachChangedCell(console, [](int r, int c, const Cell& cell) { DrawCell(r, c, cell); });
    wmove(stdscr, cursorRow, cursorColumn);
    wrefresh(stdscr);
    return;
  }
  writer.out.clear();
  ForEachChangedCell(console, [&console](int r, int c, const Cell& cell) {
    ReachCell(console, r, c);
    EmitCell(c, cell);
  });
  MoveTo(cursorRow, cursorColumn);
  WriteOut(writer.out);
  writer.sent = true;
}

void HandleResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  session.tooSmall = LINES < kRows || COLS < kColumns;
  session.frameValid = false;
  if (session.tooSmall) typeAhead.clear();
  werase(stdscr);
  clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
  if (session.tooSmall) {
    HandBackToCurses();
    ShowSizeNotice();
  } else {
    Present();
  }
}

// Waits up to timeoutMs (-1: without limit) for input or a resize and takes in what came; true
// when bytes came. A terminal that went away ends the program as a hangup does. A resize is
// handled before the keys, so that keys typed after the terminal grew act.
bool ReadInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  const nfds_t count = wakePipe[0] >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(wakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  char bytes[256];
  ssize_t got = 0;
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) hungUp = true;
  }
  if (hungUp) throw ProgramExit{128 + SIGHUP};
  if (resized != 0 && session.active) {
    resized = 0;
    HandleResize();
  }
  if (got <= 0) return false;
  TakeBytes(std::string_view(bytes, static_cast<std::size_t>(got)));
  return true;
}

// Reads what is waiting now, in raw mode also before the screen session.
bool ReadWaiting(int timeoutMs) {
  if (session.active) return ReadInput(timeoutMs);
  TemporaryRawInput raw;
  return ReadInput(timeoutMs);
}

// The key sequences the terminal description names take precedence over the built-in forms.
void RegisterTerminfoKeys() {
  struct KeyCap {
    const char* name;
    int code;
  };
  static constexpr KeyCap kCaps[] = {
      {"kcuu1", kKeyUp},         {"kcud1", kKeyDown},        {"kcub1", kKeyLeft},
      {"kcuf1", kKeyRight},      {"khome", kKeyHome},        {"kend", kKeyEnd},
      {"kpp", kKeyPageUp},       {"knp", kKeyPageDown},      {"kich1", kKeyInsert},
      {"kdch1", kKeyDelete},     {"kcbt", kKeyShiftTab},     {"kf1", kKeyF1},
      {"kf2", kKeyF1 + 1},       {"kf3", kKeyF1 + 2},        {"kf4", kKeyF1 + 3},
      {"kf5", kKeyF1 + 4},       {"kf6", kKeyF1 + 5},        {"kf7", kKeyF1 + 6},
      {"kf8", kKeyF1 + 7},       {"kf9", kKeyF1 + 8},        {"kf10", kKeyF10},
      {"kf11", kKeyF11},         {"kf12", kKeyF12},          {"kLFT5", kKeyCtrlLeft},
      {"kRIT5", kKeyCtrlRight},  {"kHOM5", kKeyCtrlHome},    {"kEND5", kKeyCtrlEnd},
      {"kPRV5", kKeyCtrlPageUp}, {"kNXT5", kKeyCtrlPageDown}};
  for (const KeyCap& cap : kCaps) {
    const char* sequence = tigetstr(cap.name);
    if (Usable(sequence)) terminal::AddKeySequence(decoder, sequence, ExtendedKey(cap.code));
  }
  const char* enter = tigetstr("kent");
  if (Usable(enter)) terminal::AddKeySequence(decoder, enter, "\r");
}

// The bytes that leave the screen session, for the signal handlers; padding marks are left out.
void BuildRestoreBytes() {
  std::size_t length = 0;
  for (const char* name : {"rmkx", "rmacs", "sgr0", "cnorm", "rmcup"}) {
    for (char c : Unpadded(tigetstr(name))) {
      if (length < sizeof restoreBytes) restoreBytes[length++] = c;
    }
  }
  restoreLength = static_cast<sig_atomic_t>(length);
}

}  // namespace

void HostBeginProgram() {
  InstallSignals();
}

void HostStartScreen() {
  if (!HostInteractive()) {
    std::fprintf(stderr, "%s: needs an interactive terminal of at least %dx%d\n",
                 program_invocation_short_name, kColumns, kRows);
    throw ProgramExit{2};
  }
  std::setlocale(LC_CTYPE, "");
  session.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  InstallSignals();
  {
    // From here the terminal changes: the handlers learn what gives it back before they may run.
    SignalsHeld held;
    if (tcgetattr(STDIN_FILENO, &savedTermios) == 0) modesChanged = 1;
    session.screen = newterm(nullptr, stdout, stdin);
    // A terminal that cannot place the cursor (such as "dumb") would show garbage.
    if (session.screen != nullptr && !Usable(tigetstr("cup"))) {
      endwin();
      delscreen(session.screen);
      session.screen = nullptr;
    }
    if (session.screen == nullptr) {
      modesChanged = 0;
      const char* type = std::getenv("TERM");
      std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n",
                   program_invocation_short_name, type ? type : "");
      throw ProgramExit{2};
    }
    set_term(session.screen);
    BuildRestoreBytes();
  }
  // Raw input: Ctrl-C, Ctrl-Z and the other control keys arrive as keys.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);
  curs_set(1);
  SetUpColours();
  SetUpFrameWriter();
  RegisterTerminfoKeys();
  session.active = true;
  HandleResize();
}

bool HostScreenActive() {
  return session.active;
}

void HostPresent() {
  if (session.active) Present();
}

std::string HostPollKey() {
  ReadWaiting(0);
  SettleEscape();
  if (typeAhead.empty()) return {};
  std::string key = typeAhead.front();
  typeAhead.pop_front();
  return key;
}

void HostDiscardTypeAhead() {
  // The start of a sequence whose rest has not come yet stays with the decoder: its rest would
  // otherwise be taken as keys of its own.
  for (int reads = 0; reads < kDiscardReads && ReadWaiting(0); ++reads) {
  }
  SettleEscape();
  typeAhead.clear();
}

void HostWaitForKey() {
  HostPresent();
  for (;;) {
    SettleEscape();
    if (!typeAhead.empty()) return;
    int timeoutMs = -1;
    if (terminal::DecoderPending(decoder)) {
      timeoutMs = std::max(0, static_cast<int>(pendingSince + kEscapeWaitMs - NowMs()) + 1);
    }
    ReadWaiting(timeoutMs);
  }
}

void HostBell() {
  if (session.active) {
    beep();
  } else if (isatty(STDOUT_FILENO) && write(STDOUT_FILENO, "\a", 1) < 0) {
    // A bell that cannot ring is no failure.
  }
}

bool HostInteractive() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

void HostShutdown(int) {
  if (!session.active) return;
  // Without an alternate screen the last frame stays visible: it must be the final one (the
  // cleared screen after Alt-Q).
  Present();
  HandBackToCurses();
  endwin();
  restoreLength = 0;
  modesChanged = 0;
  session.active = false;
}

int HostRowsBelowScreen() {
  return 0;
}

}  // namespace platform
