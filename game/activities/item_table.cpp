/*
 * Keeps the item definitions in one constexpr array and answers lookups and sale rules from it.
 * findItem scans the array by id, and the pointers and spans handed out stay valid for the whole
 * run because the array is static. Short ammunition names such as "rifle" are not ids, so they
 * have to go through ammoItemId before findItem can match them. saleQuantity then works from the
 * id and category of the entry found.
 */
#include "game/activities/item_table.h"

#include <algorithm>
#include <array>

namespace tw::activities {

namespace {

// Rows fill ItemKind by position, so a field inserted in the middle of the struct shifts every
// value after it. Rows that leave out the last value get a starterQuantity of 0.
constexpr std::array kItems{
    ItemKind{"ammo_pistol", "Munição 9mm", "🟡", "ammo", "common", 0.1, 15, 0,
             "Balas calibre 9mm para pistola.", 48},
    ItemKind{"ammo_rifle", "Munição 5.56mm", "🎯", "ammo", "rare", 0.2, 30, 0,
             "Projéteis 5.56mm perfurantes para Fuzil M4.", 120},
    ItemKind{"molotov", "Coquetel Molotov", "🍾", "ammo", "rare", 0.5, 45, 0,
             "Garrafa incendiária arremessável.", 3},
    ItemKind{"fish_tilapia", "Tilápia Urbana", "🐟", "fish", "common", 0.5, 35, 0,
             "Peixe resistente encontrado nos canais de drenagem da cidade."},
    ItemKind{"fish_robalo", "Robalo Neon", "🐟", "fish", "common", 0.9, 45, 0,
             "Escamas bioluminescentes que brilham suavemente no escuro."},
    ItemKind{"fish_carpa", "Carpa Prateada", "🐟", "fish", "common", 1.4, 55, 0,
             "Carpa robusta comum nas lagoas e píeres do sul."},
    ItemKind{"fish_salmao", "Salmão Dourado", "🐠", "fish", "rare", 2.2, 130, 0,
             "Coloração dourada cintilante de alto valor comercial gastronômico."},
    ItemKind{"fish_bagre", "Bagre Elétrico Gigante", "⚡🐟", "fish", "rare", 4.5, 190, 0,
             "Emite pequenas descargas estáticas ao ser retirado da água!"},
    ItemKind{"fish_espada", "Peixe-Espada Cibernético", "🗡️🐟", "fish", "legendary", 16.0,
             480, 0, "Criatura oceânica lendária com nadadeiras metálicas espelhadas."},
    ItemKind{kCookedFishId, "Peixe Grelhado Delicioso", "🍳🐟", "consumable", "rare", 1.0, 60,
             kCookedFishHeal, "Assado com ervas da cidade. Restaura +45 HP!"},
};

}  // namespace

std::span<const ItemKind> itemTable() {
  return kItems;
}

const ItemKind* findItem(std::string_view id) {
  const auto it =
      std::find_if(kItems.begin(), kItems.end(), [&](const ItemKind& k) { return k.id == id; });
  return it == kItems.end() ? nullptr : &*it;
}

// An unmatched type comes back as the caller's own view, so its text must outlive the result.
std::string_view ammoItemId(std::string_view type) {
  if (type == "rifle" || type == "ammo_rifle") return "ammo_rifle";
  if (type == "pistol" || type == "ammo_pistol") return "ammo_pistol";
  if (type == "molotov") return "molotov";
  return type;
}

int saleQuantity(const ItemKind& kind, int held) {
  if (held <= 0) return 0;
  // Tested before the category, since the molotov is also "ammo": a stack of 3 would otherwise
  // sell all 3 at once.
  if (kind.id == "molotov") return 1;
  if (kind.category == "ammo") return std::min(held, kAmmoSellLimit);
  return 1;
}

int64_t cookedFishPrice(int64_t fishPrice) {
  // Multiplying first matters in integer arithmetic: 35 * 3 / 2 is 52, while 3 / 2 on its own
  // would be 1.
  return fishPrice * 3 / 2;  // floor of 1.5 × the price for the non-negative prices of the table
}

}  // namespace tw::activities
