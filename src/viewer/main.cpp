// kavel2: the scroll viewer that the game starts for its preview and its credits.
#include "host/boot.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) { return pc98::run(argc, argv, game::kavel2_main); }
