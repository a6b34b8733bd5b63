#include "platform/terminal/session.h"

namespace platform::terminal {

TerminalSession session;

}  // namespace platform::terminal
