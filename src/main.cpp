#include "platform/clock.h"
#include "platform/presentation.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  platform::SetScreenMode(640, 480);
  if (platform::Start() != 0) return 1;
  while (platform::ProcessMessages() == 0) {
    platform::ClearBackBuffer();
    platform::Flip();
    platform::WaitMilliseconds(16);
  }
  platform::End();
  return 0;
}
