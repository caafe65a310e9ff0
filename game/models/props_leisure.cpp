#include "game/models/props.h"

namespace tw::models::props {

void addLeisureProps(RecipeList& out) {
  (void)out;
}

}  // namespace tw::models::props
