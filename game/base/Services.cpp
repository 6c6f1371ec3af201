#include "game/base/Services.h"

GameServices& GameServices::Get() {
  static GameServices s;
  return s;
}
