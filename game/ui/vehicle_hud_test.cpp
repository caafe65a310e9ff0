/*
 * Pins the exact prompt and badge texts, classes and colours the vehicle HUD returns for a player
 * on foot, in a seat, on duty, under tow or in custody. The fixture joins one player, one world
 * and one clock to a HUD that holds references to them, so a test changes their state and simply
 * asks again. The table tests put one vehicle at a time into the world and take it out before the
 * next row. On foot the clock matters too, since an answer is reused until the search interval has
 * passed.
 */
#include "game/ui/vehicle_hud.h"

#include <gtest/gtest.h>

#include "game/actors/player_controller.h"
#include "game/actors/test_world.h"

namespace tw::game {
namespace {

using actors::PlayerController;

class VehicleHudTest : public ::testing::Test, public actors::testing::TestWorld {
 protected:
  // The hooks are set after the HUD is built, which works because the HUD refers to this player
  // and holds no copy. Just "p2" counts as an active driver, so a vehicle driven by any other id,
  // such as "ghost", is expected to read as free.
  VehicleHudTest() {
    player.equippedWeapon = "unarmed";
    player.hooks.localPlayerId = [] { return std::string("me"); };
    player.hooks.isActiveDriver = [](std::string_view id) { return id == "p2"; };
  }
  // The model is registered on the first call for a type and reused after that, so rows may repeat
  // a type. The vehicle stands at (px, 0), which makes px its distance from a player at the
  // origin.
  world::Entity& parked(std::string_view type, double px) {
    if (!world.getModel(type)) {
      models::ModelMetadata meta;
      meta.category = "vehicle";
      world.registerModel(type, actors::testing::solidBlock(40, 20, 12), meta);
    }
    return world.addEntity(type, px, 0);
  }
  // Members are built in declaration order, and the HUD binds a reference to the player, so the
  // player has to stay above it.
  PlayerController player{world, clock, rng};
  VehicleHud hud{player, world, clock};
};

// On foot beside a parked vehicle: what F would do there, by who drives it and who is aboard.
TEST_F(VehicleHudTest, OnFootPromptNamesWhatFDoes) {
  struct Case {
    const char* type;
    const char* driver;  // "" = none
    // Passengers are counted without the driver. With a driver and 0 passengers the newcomer would
    // be the second of four (2/4), with 2 the fourth (4/4), and with 3 the taxi is full.
    int passengers;
    std::string prompt;
  };
  const Case cases[] = {
      {"taxi", "", 0, "Pressione [F] ou [ENTER] para dirigir TAXI"},
      {"taxi", "ghost", 0, "Pressione [F] ou [ENTER] para dirigir TAXI"},  // offline driver
      {"retro-tank", "", 0, "🛡️ Pressione [F] ou [ENTER] para pilotar o TANQUE DE GUERRA"},
      {"horse-drawn-carriage", "", 0, "🐎 Pressione [F] ou [ENTER] para subir na CHARRETE A CAVALO"},
      {"taxi", "p2", 0, "Pressione [F] ou [ENTER] para entrar como PASSAGEIRO (2/4)"},
      {"taxi", "p2", 2, "Pressione [F] ou [ENTER] para entrar como PASSAGEIRO (4/4)"},
      {"taxi", "p2", 3, "🚗 TAXI: LOTADO (4/4)"},
      {"motorcycle", "p2", 0, "🛵 MOTORCYCLE: EM USO (Apenas 1 pessoa)"},
      {"retro-tank", "p2", 0,
       "🎯 Pressione [F] para entrar como ARTILHEIRO DO TANQUE (Canhão 120mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.driver);
    world::Entity& v = parked(c.type, 25);
    // An empty driver string leaves driverId unset, which is not the same as setting it to an
    // empty id.
    if (*c.driver) v.driverId = c.driver;
    // The same id is repeated because the rows vary how many are aboard, not who they are.
    v.passengers.assign(c.passengers, "px");
    player.setPosition(0, 0);
    // Moves the clock by a whole interval so this row gets a fresh search; otherwise the HUD would
    // answer with the previous row's prompt.
    clock.advance(VehicleHud::kSearchIntervalMs);
    EXPECT_EQ(hud.prompt(), c.prompt);
    // A vehicle left behind would stand at the same spot as the next row's and could be found in
    // its place.
    world.removeEntity(v.idText());
  }
}

// The first call searches at once, since the last search time starts far in the past. The move
// then puts the taxi 225 away, but at 74 ms the old prompt still stands; at 75 ms, the boundary
// included, the new search finds nothing near and the prompt is empty.
TEST_F(VehicleHudTest, TheNearestVehicleIsLookedUpEvery75Ms) {
  parked("taxi", 25);
  player.setPosition(0, 0);
  EXPECT_EQ(hud.prompt(), "Pressione [F] ou [ENTER] para dirigir TAXI");
  player.setPosition(-200, 0);
  clock.advance(74);
  EXPECT_EQ(hud.prompt(), "Pressione [F] ou [ENTER] para dirigir TAXI");
  clock.advance(1);
  EXPECT_EQ(hud.prompt(), "");
}

// The clock stands still through these rows, so the prompt inside a vehicle has to follow the seat
// at once and not wait for the 75 ms search.
TEST_F(VehicleHudTest, PromptAndBadgeInsideAVehicle) {
  struct Case {
    const char* type;
    bool passenger;
    // Passengers listed on the vehicle itself. For a tank's driver this is what separates the solo
    // texts, where the driver also fires, from those that leave the gun to the passenger.
    int gunners;
    std::string prompt, badge;
  };
  const Case cases[] = {
      {"taxi", false, 0, "Pressione [F] ou [ENTER] para sair do veículo", "🚗 PILOTANDO: TAXI"},
      {"horse-drawn-carriage", false, 0, "🐎 Pressione [F] ou [ENTER] para descer da charrete",
       "🐎 CONDUZINDO: CHARRETE A CAVALO"},
      {"fire-truck", false, 0, "💧 [ESPAÇO] ou [CLIQUE]: Canhão de Água | [F]: Sair do caminhão",
       "🚒 PILOTANDO: CAMINHÃO DE BOMBEIROS"},
      {"retro-tank", false, 0,
       "💣 MOTORISTA SOLO • Mire com Mouse • [ESPAÇO/CLIQUE]: Disparar | [F]: Sair do Tanque",
       "🛡️ TANQUE DE GUERRA (SOLO)"},
      {"retro-tank", false, 1,
       "🎮 MOTORISTA [W,A,S,D] • O Passageiro é o Artilheiro | [F]: Sair do Tanque",
       "🛡️ MOTORISTA DO TANQUE"},
      {"police-cruiser", false, 0, "Pressione [F] ou [ENTER] para sair do veículo",
       "🚓 INTERCEPTOR POLICIAL TCPD"},
      {"taxi", true, 0, "🚗 PASSAGEIRO • Pressione [F] ou [ENTER] para desembarcar",
       "🚗 PASSAGEIRO: TAXI"},
      {"retro-tank", true, 0,
       "🎯 ARTILHEIRO • Mire com o Mouse • [ESPAÇO/CLIQUE]: Disparar Canhão 120mm | [F]: Sair",
       "🎯 ARTILHEIRO DO TANQUE (Canhão 120mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.passenger ? " passenger" : " driver"));
    world::Entity& v = parked(c.type, 0);
    v.passengers.assign(c.gunners, "gunner");
    if (c.passenger) {
      player.takePassengerSeat(c.type, v.idText(), "p2");
    } else {
      player.takeDriverSeat(c.type, v.idText());
    }
    EXPECT_EQ(hud.prompt(), c.prompt);
    // The two empty optionals require that a vehicle badge sets no colours of its own and leaves
    // the look to its class.
    EXPECT_EQ(hud.badge(), (ModeBadge{c.badge, "hud-badge badge-vehicle", {}, {}}));
    player.restoreCharacterPhysics();
    world.removeEntity(v.idText());
  }
}

// The first row that holds wins: custody, then duty, then the tow, then the vehicle, then on foot.
TEST_F(VehicleHudTest, BadgeRowsInOrder) {
  // The hooks capture these flags by reference, so setting one further down changes the next
  // answer without installing the hook again.
  bool cuffed = false, detained = false;
  player.hooks.isHandcuffed = [&] { return cuffed; };
  player.hooks.isDetained = [&] { return detained; };
  // Colours are compared member by member with exact equality, alpha included, so these literals
  // must match the HUD's to the digit.
  const BadgeColour red{220, 38, 38, 0.95}, redEdge{239, 68, 68, 1};
  const BadgeColour blue{2, 132, 199, 0.95}, blueEdge{56, 189, 248, 1};
  EXPECT_EQ(hud.badge(), (ModeBadge{"🚶 A PÉ (PEDESTRE)", "hud-badge badge-foot", {}, {}}));
  player.duty = "sanitation";
  player.carryingTrashBag = true;
  EXPECT_EQ(hud.badge().text, "🗑️ COLETOR: CARREGANDO SACO DE LIXO");
  EXPECT_EQ(hud.badge().background, (BadgeColour{101, 163, 13, 0.95}));
  // The trash bag is still being carried here, so this also shows that the bag does not affect the
  // police badge.
  player.duty = "police";
  EXPECT_EQ(hud.badge(),
            (ModeBadge{"👮 OFICIAL TCPD EM PATRULHA", "hud-badge badge-vehicle", blue, blueEdge}));
  // No entity id is given: the type alone has to be enough for the van's text.
  player.takeDriverSeat("police-transport-van", std::nullopt);
  EXPECT_EQ(hud.badge().text, "🚓 OFICIAL TCPD • FURGÃO DE PRESOS");
  player.isTowed = true;
  EXPECT_EQ(hud.badge().text, "🚓 OFICIAL TCPD • FURGÃO DE PRESOS");  // duty comes first
  // Clearing the duty uncovers the tow row, which was already true but outranked.
  player.duty.clear();
  EXPECT_EQ(hud.badge(),
            (ModeBadge{"⚠️ VEÍCULO SENDO GUINCHADO (CONTROLES BLOQUEADOS)",
                       "hud-badge badge-vehicle", BadgeColour{239, 68, 68, 0.85}, redEdge}));
  EXPECT_EQ(
      hud.prompt(),
      "⚠️ SEU VEÍCULO ESTÁ SENDO GUINCHADO! Pressione [F] ou [ENTER] para desembarcar a "
      "pé.");
  // The tow is still on, so the custody badge has to come from its higher place in the order.
  cuffed = true;
  EXPECT_EQ(hud.badge(), (ModeBadge{"🔒 SOB CUSTÓDIA POLICIAL (ALGEMADO)", "hud-badge badge-foot",
                                    red, redEdge}));
  // Both custody flags are now set, and being detained outranks being handcuffed.
  detained = true;
  EXPECT_EQ(hud.badge().text, "🔒 PRESO NA CELA DA VIATURA (PORTAS TRANCADAS)");
}

}  // namespace
}  // namespace tw::game
