#include "core/keys.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace core {
namespace {

// The footer is kept scrambled: each character's code plus kFooterOffset, and then the offset
// itself, which unscrambles to 0 and ends the text.
constexpr int kFooterOffset = 43;
constexpr int kFooter[] = {109, 164, 159, 144, 75,  144, 143, 148, 159, 154, 157, 158,          75,
                           145, 154, 157, 75,  108, 110, 112, 89,  111, 108, 127, 75,           140,
                           153, 143, 75,  125, 122, 126, 127, 112, 125, 89,  111, 108,          127,
                           75,  75,  88,  75,  75,  144, 161, 144, 157, 164, 75,  142,          147,
                           140, 153, 146, 144, 75,  148, 158, 75,  162, 157, 148, 159,          159,
                           144, 153, 75,  140, 159, 75,  154, 153, 142, 144, 89,  kFooterOffset};

// A key as its token: one character, or code 0 and the extended code; letters upper-cased (the
// extended code too where it falls on a letter's code).
KeyToken TokenOf(const platform::PcKey& key) {
  char code = static_cast<char>(key.code);
  if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 32);
  return key.extended ? KeyToken{'\0', code} : KeyToken(1, code);
}

// The token of a two-character key: the keys the editor acts on by name, any other unchanged.
KeyToken NamedExtendedKey(const KeyToken& key) {
  switch (static_cast<unsigned char>(key[1])) {
    case platform::kKeyShiftTab: return KeyToken(kTokenShiftTab);
    case platform::kKeyAltQ: return KeyToken(kTokenAltQ);
    case platform::kKeyUp: return KeyToken(kTokenUp);
    case platform::kKeyLeft: return KeyToken(kTokenLeft);
    case platform::kKeyRight: return KeyToken(kTokenRight);
    case platform::kKeyDown: return KeyToken(kTokenDown);
    default: return key;
  }
}

}  // namespace

KeyToken ReadKeyToken(platform::CursorKeys cursorKeys) {
  const KeyToken key = TokenOf(platform::ReadKey(cursorKeys));
  return key.size() == 2 ? NamedExtendedKey(key) : key;
}

KeyToken NormaliseToken(const KeyToken& token) {
  if (token.size() == 2 && token[0] == 'K') return token.substr(1);
  return token;
}

void WarningBeep() {
  platform::Bell();
  platform::PlayTone(40, 0.5);
  platform::PlayTone(70, 0.5);
  platform::PlayTone(50, 0.5);
}

void PrintFooter() {
  for (int code : kFooter) {
    const int c = code - kFooterOffset;
    if (c == 0) break;
    platform::WriteText(std::string(1, static_cast<char>(c)));
  }
}

}  // namespace core
