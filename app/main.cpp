/*
 * Runs playerMain and makes its return value the process's exit status.
 */
#include "app/player.h"

int main() { return playerMain(); }
