#include "ace/start.h"
#include "platform/program.h"

int main() {
  return platform::RunProgram(ace::Start);
}
