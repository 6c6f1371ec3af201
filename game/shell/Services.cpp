/*
 * Hands out the one shared GameServices, built on the first call.
 */
#include "game/shell/Services.h"

GameServices& GameServices::Get() {
  static GameServices s;
  return s;
}
