/*
 * Keeps two lines of text for below the screen; references from BelowLine see what SetBelowLines
 * stores later.
 */
#include "platform/below.h"

namespace platform {
namespace {

std::string lines[2];
const std::string kNone;

}  // namespace

void SetBelowLines(std::string_view first, std::string_view second) {
  lines[0].assign(first);
  lines[1].assign(second);
}

const std::string& BelowLine(int i) {
  return i == 0 || i == 1 ? lines[i] : kNone;
}

}  // namespace platform
