#include "game/models/props.h"

namespace tw::models::props {

void addThemedProps(RecipeList& out) {
  (void)out;
}

}  // namespace tw::models::props
