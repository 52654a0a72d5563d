// orba1: the game.
#include "host/boot.h"
#include "shell/shell.h"

int main(int argc, char** argv) { return pc98::run(argc, argv, game::orba1_main); }
