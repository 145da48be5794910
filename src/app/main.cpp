#include <cstdio>

int main(int argc, char** argv) {
  std::printf("player: not built yet\n");
  return 0;
}
