#include "platform/program.h"
#include "roster/start.h"

int main() {
  return platform::RunProgram(roster::Start);
}
