// The host for real terminals. ncurses sets the terminal modes and sends the screen; keys are
// read from standard input by hand and decoded by terminal::DecodeBytes, so that waiting blocks in
// poll() and a lone Esc can be told from the start of a sequence with a short timeout.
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
#include <vector>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/program.h"
#include "platform/terminal/codec.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform {
namespace {

// A lone Esc is settled this long after it came when nothing follows it.
constexpr int kEscapeWaitMs = 40;
// The PC's type-ahead store held 15 keys; further keys were lost.
constexpr std::size_t kTypeAheadLimit = 15;

enum class Colours { kNone, kEight, kSixteen };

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

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t resized = 0;

// What a crash handler needs to restore the terminal with write() and tcsetattr() alone.
termios savedTermios{};
bool haveSavedTermios = false;
char restoreBytes[256];
std::size_t restoreLength = 0;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void Wake() {
  const int saved = errno;
  const char byte = 0;
  if (wakePipe[1] >= 0 && write(wakePipe[1], &byte, 1) < 0) {
    // A full pipe already wakes the waiter.
  }
  errno = saved;
}

void OnTerminate(int signal) {
  caughtSignal = signal;
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

void OnCrash(int signal) {
  if (restoreLength > 0 && write(STDOUT_FILENO, restoreBytes, restoreLength) < 0) {
    // Nothing more can be done from here.
  }
  if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
  raise(signal);  // the handler was reset on entry: this ends the process as the signal would
}

void InstallSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnTerminate;
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(signal, &action, nullptr);
  // Installed before ncurses starts, so that ncurses leaves resizing to this host.
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  action.sa_handler = OnCrash;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}

// Non-canonical input without echo while a key is read before the screen session exists (the
// error report of a missing description file); the old modes come back at the end of the scope.
struct TemporaryRawInput {
  termios old{};
  bool changed = false;
  TemporaryRawInput() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &old) != 0) return;
    termios raw = old;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~TemporaryRawInput() {
    if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &old);
  }
  TemporaryRawInput(const TemporaryRawInput&) = delete;
  TemporaryRawInput& operator=(const TemporaryRawInput&) = delete;
};

void QueueKeys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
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

void ShowSizeNotice() {
  char needs[48];
  char has[48];
  std::snprintf(needs, sizeof needs, "needs %dx%d,", kColumns, kRows);
  std::snprintf(has, sizeof has, "has %dx%d", COLS, LINES);
  const char* lines[] = {"Terminal too small:", needs, has};
  int row = 0;
  for (const char* line : lines) mvwaddnstr(stdscr, row++, 0, line, COLS);
  wrefresh(stdscr);
}

// Sends the cells that changed since the last frame, then places the cursor.
void Present() {
  if (session.tooSmall) return;
  const ConsoleState& console = Console();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = console.cells[r][c];
      if (session.frameValid && session.shown[r][c] == cell) continue;
      DrawCell(r, c, cell);
      session.shown[r][c] = cell;
    }
  }
  session.frameValid = true;
  wmove(stdscr, std::clamp(console.row, 1, kRows) - 1, std::clamp(console.column, 1, kColumns) - 1);
  wrefresh(stdscr);
}

void HandleResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  session.tooSmall = LINES < kRows || COLS < kColumns;
  session.frameValid = false;
  werase(stdscr);
  clearok(curscr, TRUE);  // the terminal may have reflowed what it showed
  if (session.tooSmall) {
    ShowSizeNotice();
  } else {
    Present();
  }
}

// Waits up to timeoutMs (-1: without limit) for input or a signal and takes in what came. A
// terminal that went away counts as a hangup; a caught signal ends the program here.
void ReadInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  const nfds_t count = wakePipe[0] >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(wakePipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
      TakeBytes(std::string_view(bytes, static_cast<std::size_t>(got)));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      caughtSignal = SIGHUP;
    }
  }
  if (caughtSignal != 0) throw ProgramExit{128 + caughtSignal};
  if (resized != 0 && session.active) {
    resized = 0;
    HandleResize();
  }
}

// Reads what is waiting now, in raw mode also before the screen session.
void ReadWaiting(int timeoutMs) {
  if (session.active) {
    ReadInput(timeoutMs);
  } else {
    TemporaryRawInput raw;
    ReadInput(timeoutMs);
  }
}

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

// The key sequences the terminal description names take precedence over the built-in forms.
void RegisterTerminfoKeys() {
  struct KeyCap {
    const char* name;
    int code;
  };
  static constexpr KeyCap kCaps[] = {
      {"kcuu1", 72},  {"kcud1", 80},  {"kcub1", 75},  {"kcuf1", 77},  {"khome", 71}, {"kend", 79},
      {"kpp", 73},    {"knp", 81},    {"kich1", 82},  {"kdch1", 83},  {"kcbt", 15},  {"kf1", 59},
      {"kf2", 60},    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},    {"kf6", 64},   {"kf7", 65},
      {"kf8", 66},    {"kf9", 67},    {"kf10", 68},   {"kf11", 133},  {"kf12", 134}, {"kLFT5", 115},
      {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117}, {"kPRV5", 132}, {"kNXT5", 118}};
  for (const KeyCap& cap : kCaps) {
    const char* sequence = tigetstr(cap.name);
    if (Usable(sequence)) {
      terminal::AddKeySequence(decoder, sequence, std::string{'\0', static_cast<char>(cap.code)});
    }
  }
  const char* enter = tigetstr("kent");
  if (Usable(enter)) terminal::AddKeySequence(decoder, enter, "\r");
}

// The bytes that put the terminal back, for the crash handler; padding marks are left out.
void BuildRestoreBytes() {
  restoreLength = 0;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    const char* text = tigetstr(name);
    if (!Usable(text)) continue;
    for (const char* p = text; *p != '\0'; ++p) {
      if (p[0] == '$' && p[1] == '<') {
        while (*p != '\0' && *p != '>') ++p;
        if (*p == '\0') break;
        continue;
      }
      if (restoreLength < sizeof restoreBytes) restoreBytes[restoreLength++] = *p;
    }
  }
}

}  // namespace

void HostStartScreen() {
  if (!HostInteractive()) {
    std::fprintf(stderr, "%s: needs an interactive terminal of at least %dx%d\n",
                 program_invocation_short_name, kColumns, kRows);
    throw ProgramExit{2};
  }
  std::setlocale(LC_CTYPE, "");
  session.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  haveSavedTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  InstallSignals();
  session.screen = newterm(nullptr, stdout, stdin);
  // A terminal that cannot place the cursor (such as "dumb") would show garbage.
  if (session.screen != nullptr && !Usable(tigetstr("cup"))) {
    endwin();
    delscreen(session.screen);
    session.screen = nullptr;
  }
  if (session.screen == nullptr) {
    const char* type = std::getenv("TERM");
    std::fprintf(stderr, "%s: cannot use the terminal type \"%s\"\n", program_invocation_short_name,
                 type ? type : "");
    throw ProgramExit{2};
  }
  set_term(session.screen);
  // Raw input: Ctrl-C, Ctrl-Z and the other control keys arrive as keys.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);
  curs_set(1);
  SetUpColours();
  RegisterTerminfoKeys();
  BuildRestoreBytes();
  session.active = true;
  HandleResize();
}

bool HostScreenActive() {
  return session.active;
}

std::string HostPollKey() {
  ReadWaiting(0);
  SettleEscape();
  if (typeAhead.empty()) return {};
  std::string key = typeAhead.front();
  typeAhead.pop_front();
  return key;
}

void HostWaitForKey() {
  if (session.active) Present();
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
  endwin();
  session.active = false;
  // The report shown on the screen went with the alternate screen; the shell keeps this copy.
  if (!LastReportLine().empty()) std::fprintf(stderr, "%s\n", LastReportLine().c_str());
}

}  // namespace platform
