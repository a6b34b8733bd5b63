#include "platform/devices/lines_below.h"

#include <array>

#include "platform/devices/console.h"
#include "platform/devices/present.h"

namespace platform {
namespace {

std::array<std::string, 2> lines;
const std::string kNoLine;

// Keeps the first kColumns characters; the line's buffer is reused from key to key.
void Cut(std::string_view text, std::string& line) {
  line.assign(text.substr(0, static_cast<std::size_t>(kColumns)));
}

}  // namespace

void SetLinesBelowScreen(std::string_view first, std::string_view second) {
  Cut(first, lines[0]);
  Cut(second, lines[1]);
}

const std::string& LineBelowScreen(int i) {
  return i == 0 || i == 1 ? lines[static_cast<std::size_t>(i)] : kNoLine;
}

bool LinesBelowShown() {
  return RowsBelowScreen() > 0;
}

}  // namespace platform
