// Boarding and leaving vehicles.
#include "game/actors/player_controller.h"

namespace tw::actors {

void PlayerController::interactVehicle() {}
void PlayerController::confirmVehicleEnter(const BoardingAck& ack) {
  (void)ack;
}

}  // namespace tw::actors
