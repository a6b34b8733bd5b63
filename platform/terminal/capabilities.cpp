#include "platform/terminal/capabilities.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/terminal/cp437.h"
#include "platform/terminal/utf8.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>  // last: it defines a macro for every capability name

namespace platform::terminal {
namespace {

// Attributes of "ncv" (no_color_video) that this host shows together with colors.
constexpr int kNoColorBold = 32;
constexpr int kNoColorLineDrawing = 256;

bool Usable(const char* capability) {
  // tigetstr gives (char*)-1 for a name that is no string capability.
  return capability != nullptr &&
         capability != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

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

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

// The glyph of every code: UTF-8 where the terminal takes it and the character is one column
// wide; otherwise ASCII, or a letter of the line-drawing set where "acsc" maps it (and an ASCII
// stand-in where it does not). Returns whether any glyph is in the line-drawing set.
bool FillGlyphs(bool utf8, Capabilities& caps) {
  char mapped[128] = {};  // what the terminal shows each line-drawing letter with
  const std::string acsc = TerminfoString("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(acsc[i]);
    if (letter < 128) mapped[letter] = acsc[i + 1];
  }
  bool usesAcs = false;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    std::string& glyph = caps.glyph[code];
    glyph.clear();
    caps.glyphAcs[code] = false;
    if (utf8) {
      const char32_t unicode = Cp437ToUnicode(byte);
      if (wcwidth(static_cast<wchar_t>(unicode)) == 1) {
        EncodeUtf8(unicode, glyph);
        continue;
      }
    }
    const NarrowGlyph narrow = Cp437Narrow(byte);
    char shown = narrow.ch;
    if (narrow.lineDrawing) {
      const char letter = mapped[static_cast<unsigned char>(narrow.ch)];
      caps.glyphAcs[code] = letter != 0;
      shown = letter != 0 ? letter : LineDrawingStandIn(narrow.ch);
      usesAcs = usesAcs || caps.glyphAcs[code];
    }
    glyph.assign(1, shown);
  }
  return usesAcs;
}

// The color strings by ANSI color number: the terminal's own colors, or with kPalette256 the
// palette entries nearest to VGA's. Direct-color descriptions take a color as 0xRRGGBB, where a
// value below 8 still selects one of the terminal's own: black goes one step above it, which shows
// the same.
void FillColors(ColorMode colors, const char* setaf, const char* setab, Capabilities& caps) {
  const bool direct = Flag("RGB") || tigetnum("colors") > 256;
  for (int color = 0; color < 16; ++color) {
    if (color >= 8 && colors == ColorMode::kEight) break;
    int value = color;
    if (colors == ColorMode::kPalette256) {
      value = PaletteEntry(color);
      if (direct) value = std::max(static_cast<int>(PaletteRgb(value)), 0x010101);
    }
    caps.foreground[color] = Unpadded(tiparm(setaf, value));
    if (color < 8) caps.background[color] = Unpadded(tiparm(setab, value));
  }
}

}  // namespace

bool LoadTerminalDescription() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  return Usable(tigetstr("cup"));
}

std::string TerminfoString(const char* name) {
  return Unpadded(tigetstr(name));
}

void CursorAddressOf(int row, int column, std::string& out) {
  out = Unpadded(tiparm(tigetstr("cup"), row, column));
}

void ColumnAddressOf(int column, std::string& out) {
  out = Unpadded(tiparm(tigetstr("hpa"), column));
}

ColorMode ChooseColorMode() {
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && *noColor != '\0') return ColorMode::kNone;
  const int colors = tigetnum("colors");
  const int pairs = tigetnum("pairs");
  const char* own = std::getenv("KVQ_TERMINAL_COLORS");
  const bool ownColors = own != nullptr && *own != '\0';
  if (colors >= 256 && pairs >= 128 && !ownColors) return ColorMode::kPalette256;
  if (colors >= 16 && pairs >= 128) return ColorMode::kSixteen;
  if (colors >= 8 && pairs >= 64) return ColorMode::kEight;
  return ColorMode::kNone;
}

bool ReadCapabilities(bool utf8, ColorMode colors, Capabilities& caps) {
  caps.cursorAddress = CursorAddressOf;
  caps.columnAddress = Usable(tigetstr("hpa")) ? ColumnAddressOf : nullptr;
  caps.nextLine = TerminfoString("nel");
  caps.clearScreen = TerminfoString("clear");
  caps.clearToLineEnd = TerminfoString("el");
  caps.backColorErase = Flag("bce");
  caps.resetAttributes = TerminfoString("sgr0");
  caps.defaultColors = TerminfoString("op");
  // "rep" as ECMA-48's REP: the character, then Esc [ count-1 b. The writer sends the sequence
  // alone after a glyph of its own, which may take more than one byte.
  const char* repeat = tigetstr("rep");
  caps.repeatsLast = Usable(repeat) && Unpadded(tiparm(repeat, 'x', 5)) == "x\x1b[4b";
  caps.colors = colors;
  const bool usesAcs = FillGlyphs(utf8, caps);
  if (caps.resetAttributes.empty() || !Flag("msgr")) return false;
  if (Flag("am") && !Flag("xenl")) return false;
  if (usesAcs) {
    caps.enterAcs = TerminfoString("smacs");
    caps.exitAcs = TerminfoString("rmacs");
    caps.enableAcs = TerminfoString("enacs");
    if (caps.enterAcs.empty() || caps.exitAcs.empty()) return false;
  }
  if (colors == ColorMode::kNone) {
    caps.reverse = TerminfoString("rev");
    return !caps.reverse.empty();
  }
  const char* setaf = tigetstr("setaf");
  const char* setab = tigetstr("setab");
  if (!Usable(setaf) || !Usable(setab)) return false;
  const int noColorVideo = std::max(tigetnum("ncv"), 0);
  if ((noColorVideo & (usesAcs ? kNoColorLineDrawing : 0)) != 0) return false;
  if (colors == ColorMode::kEight) {
    caps.bold = TerminfoString("bold");
    if (caps.bold.empty() || (noColorVideo & kNoColorBold) != 0) return false;
  }
  FillColors(colors, setaf, setab, caps);
  if (colors == ColorMode::kPalette256) {
    caps.reverse = TerminfoString("rev");
    // Where standout is reverse video and ends with the sequence that ends reverse video alone,
    // that is used; otherwise sgr0 ends it.
    const std::string exitStandout = TerminfoString("rmso");
    if (caps.reverse == TerminfoString("smso") && exitStandout == "\x1b[27m") {
      caps.exitReverse = exitStandout;
    }
  }
  return true;
}

SessionStrings ReadSessionStrings() {
  SessionStrings strings;
  const std::string alternate = TerminfoString("smcup");
  const std::string leaveAlternate = TerminfoString("rmcup");
  strings.alternateScreen = !alternate.empty() && !leaveAlternate.empty();
  // Bracketed paste marks a paste, so that it is dropped whole; Alt as an Esc before the key
  // (xterm's mode 1036) makes Alt-Q arrive as Esc q. Both where the description names bracketed
  // paste or uses xterm's private mode for the alternate screen: terminals of that family ignore
  // the private modes they do not know.
  const bool xtermModes = !TerminfoString("BE").empty() || alternate.starts_with("\x1b[?1049h");
  if (xtermModes) {
    const std::string pasteOn = TerminfoString("BE");
    const std::string pasteOff = TerminfoString("BD");
    strings.modesOn = (pasteOn.empty() ? std::string("\x1b[?2004h") : pasteOn) + "\x1b[?1036h";
    strings.modesOff = (pasteOff.empty() ? std::string("\x1b[?2004l") : pasteOff) + "\x1b[?1036l";
  }
  strings.enter = alternate + TerminfoString("smkx") + TerminfoString("cnorm") + strings.modesOn;
  const std::string reset = TerminfoString("sgr0");
  const std::string exitAcs = TerminfoString("rmacs");
  strings.leave = strings.modesOff + TerminfoString("rmkx");
  if (reset.find(exitAcs) == std::string::npos) strings.leave += exitAcs;
  strings.leave += reset + TerminfoString("cnorm");
  // A terminal that ignores the switch back (GNU screen with altscreen off) then shows a clean
  // screen, not the editor's last one.
  if (strings.alternateScreen) strings.leave += TerminfoString("clear");
  strings.leave += leaveAlternate;
  return strings;
}

}  // namespace platform::terminal
