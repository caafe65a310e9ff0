// The join modal `auth-modal` over the city: the saved-session panel or the sign-in and
// create-account tabs, with the alert box and the avatar colour swatches.
#pragma once

namespace tw::game {

class JoinModal;

void drawJoinModal(JoinModal& modal);

}  // namespace tw::game
