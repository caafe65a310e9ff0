// The camera card of the HUD: pitch buttons "52° 2.5D" and "90° 2D", a pitch slider, a yaw
// slider rounded by the camera to 45° steps, ±45° buttons and a reset.
#pragma once

namespace tw::render {
class Camera;
}

namespace tw::game {

// Returns the bottom of the card (from the top of the screen).
float drawCameraCard(render::Camera& camera);

}  // namespace tw::game
