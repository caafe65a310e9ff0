// tidewell-model-sheet: renders sprite-stack models as a PNG contact sheet, one row per model and
// one cell per heading, the model id printed under each row.
//
//   tidewell-model-sheet --out sheet.png --family nature --headings 0,45,90,135 --zoom 2
//   tidewell-model-sheet --out roads.png --category ground --pitch 90
//   tidewell-model-sheet --out one.png --model grand-oak-tree --frames
//   tidewell-model-sheet --out all.png --all
//   tidewell-model-sheet --out inside.png --category building --cutaway
//   tidewell-model-sheet --out bikes.png --model motorcycle,horse-drawn-carriage --rider
//   human-character
#include <stb_image_write.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/rng.h"
#include "common/thread_pool.h"
#include "game/models/model_manifest.h"
#include "game/models/rider_seats.h"
#include "game/models/toolkit.h"
#include "game/world/model_registry.h"
#include "game/world/world_map.h"
#include "tools/model_sheet/sheet_render.h"

namespace {

using tw::models::ModelFamily;

// The values here hold for each option left off the command line; a list given there replaces the
// default list instead of adding to it. The models, families and categories add up to one
// selection.
struct Options {
  std::string out = "model_sheet.png";
  std::vector<std::string> models;
  std::vector<std::string> families;
  std::vector<std::string> categories;
  bool all = false;
  bool frames = false;
  std::vector<double> headings = {0, 45, 90, 135, 180, 270};
  double pitch = 52;
  double zoom = 2;
  std::string background = "#8c9a7c";
  int columns = 1;
  std::string rider;     // a skin shown riding the models that carry a driver
  bool cutaway = false;  // walk-in buildings also as seen from inside: the roof taken off
};

// Every id the selection names, in catalogue order, without repeats.
std::vector<std::string> selectIds(const Options& o, const tw::models::RecipeList& recipes) {
  // Ids given by --model come first, in the order typed, then those of the chosen families in
  // manifest order, then recipes picked by category or --all. An id met again keeps its first
  // place. Ids from --model are not checked here; main reports the ones that have no model.
  std::vector<std::string> ids;
  const auto add = [&](const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  for (const std::string& id : o.models) add(id);
  for (const auto& entry : tw::models::modelManifest()) {
    const std::string family(tw::models::familyName(entry.family));
    if (std::find(o.families.begin(), o.families.end(), family) != o.families.end()) {
      add(std::string(entry.id));
    }
  }
  for (const auto& recipe : recipes) {
    const std::string category = recipe.metadata.category.value_or("");
    if (o.all ||
        std::find(o.categories.begin(), o.categories.end(), category) != o.categories.end()) {
      add(recipe.id);
    }
  }
  return ids;
}

tw::sheet::SheetRow rowOf(const std::string& label, const tw::models::StackData& stack,
                          const Options& o) {
  // One cell for each heading, in the order given, all at the same pitch and zoom, so the columns
  // of different rows line up by heading.
  tw::sheet::SheetRow row{label, {}};
  for (double h : o.headings) {
    row.cells.push_back(tw::sheet::renderStack(stack, {h, o.pitch, o.zoom}));
  }
  return row;
}

// The vehicle with the rider's riding pose placed on it as the renderer places riders, as one
// stack on a canvas wide enough for both (the pivot stays in the middle).
tw::models::StackData withRider(const tw::models::StackData& vehicle,
                                const tw::models::StackData& rider,
                                const tw::models::RiderSeat& seat) {
  constexpr int kPad = 24;
  tw::models::StackData out;
  out.id = vehicle.id;
  // The padding goes on both sides, so a vehicle of 40 by 20 gets a canvas of 88 by 68 with its
  // centre still in the middle. Only the id, size and slices are filled in; the copy has no
  // animation frames and no roof layer of its own.
  out.width = vehicle.width + 2 * kPad;
  out.height = vehicle.height + 2 * kPad;
  // The lift is cut to whole layers, since the rider's layer z is painted into layer z + lift. It
  // must not be negative, or the lowest rider layers would index below the first slice. A 10-layer
  // vehicle with a 20-layer rider lifted by 6 needs 26 layers.
  const int lift = static_cast<int>(seat.lift);
  const int layers = std::max(vehicle.layerCount(), rider.layerCount() + lift);
  std::vector<tw::models::Slice> painted(layers, tw::models::Slice(out.width, out.height));
  for (int z = 0; z < vehicle.layerCount(); ++z) {
    for (int y = 0; y < vehicle.height; ++y) {
      for (int x = 0; x < vehicle.width; ++x) {
        painted[z].at(x + kPad, y + kPad) = vehicle.slices[z].at(x, y);
      }
    }
  }
  // Lines the rider's centre up with the vehicle's, then shifts it by the seat's offset along the
  // width only; across the height it stays centred. For a vehicle 40 wide, a rider 24 wide and an
  // offset of 3, dx is 20 + 24 + 3 - 12 = 35.
  const double dx = vehicle.width / 2 + kPad + seat.backOffset - rider.width / 2;
  const int dy = vehicle.height / 2 + kPad - rider.height / 2;
  for (int z = 0; z < rider.layerCount(); ++z) {
    for (int y = 0; y < rider.height; ++y) {
      for (int x = 0; x < rider.width; ++x) {
        const uint32_t p = rider.slices[z].at(x, y);
        // The offset may hold a fraction, so the pixel's centre is moved and then floored. With dx
        // at 35, column 12 lands on 47. Neighbouring columns stay one apart, so the rider gets no
        // gaps.
        const int tx = static_cast<int>(std::floor(x + 0.5 + dx));
        // Fully transparent rider pixels leave the vehicle showing. The others replace what is
        // there without blending, which is why the vehicle has to be painted first. Pixels that
        // fall outside the padded canvas are dropped.
        if (p >> 24 && painted[z + lift].contains(tx, y + dy)) {
          painted[z + lift].at(tx, y + dy) = p;
        }
      }
    }
  }
  out.slices.assign(painted.begin(), painted.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"Renders sprite-stack models as a PNG contact sheet"};
  app.add_option("--out", o.out, "PNG file to write");
  app.add_option("--model", o.models, "model id (aliases allowed); repeatable")->delimiter(',');
  app.add_option("--family", o.families,
                 "manifest family: ground, mountain, nature, debris, vehicles, characters, npcs, "
                 "creatures, props, buildings")
      ->delimiter(',');
  app.add_option("--category", o.categories, "registration category; repeatable")->delimiter(',');
  app.add_flag("--all", o.all, "every model of the catalogue");
  app.add_flag("--frames", o.frames, "add a row for every animation frame");
  app.add_flag("--cutaway", o.cutaway, "add a row with the roof of each walk-in building off");
  app.add_option("--headings", o.headings, "headings in degrees")->delimiter(',');
  app.add_option("--pitch", o.pitch, "camera pitch in degrees (52 angled, 90 top-down)");
  app.add_option("--zoom", o.zoom, "sheet pixels per world pixel");
  app.add_option("--background", o.background, "background colour #rrggbb");
  app.add_option("--columns", o.columns, "models per line of the sheet");
  app.add_option("--rider", o.rider,
                 "skin (e.g. human-character) to seat on the vehicles that show a driver");
  CLI11_PARSE(app, argc, argv);

  // A fixed clock and seed, because the world serves here only as a place to register models and
  // look them up.
  tw::FakeClock clock{0};
  tw::SeededRng rng{1};
  tw::world::WorldMap world(clock, rng);
  const auto recipes = tw::models::catalogRecipes();
  {
    tw::ThreadPool pool(2, "model-sheet");
    tw::world::registerRecipes(world, recipes, &pool);
  }

  std::vector<tw::sheet::SheetRow> rows;
  for (const std::string& id : selectIds(o, recipes)) {
    const tw::world::ModelEntry* model = world.getModel(id);
    // An unknown id costs only its own rows; the remaining ids are still drawn.
    if (!model || !model->stack) {
      std::fprintf(stderr, "[ModelSheet] no model \"%s\"\n", id.c_str());
      continue;
    }
    const auto& stack = *model->stack;
    rows.push_back(rowOf(id + "  " + std::to_string(stack.width) + "x" +
                             std::to_string(stack.height) + "x" +
                             std::to_string(stack.layerCount()),
                         stack, o));
    // Without a roof layer below the top there is nothing to take off, so no row is added. A stack
    // of 60 layers whose roof starts at 44 keeps layers 0 to 43. The cut is made on a copy, so the
    // registered model stays whole for the rows that follow.
    if (o.cutaway && stack.roofStartLayer && *stack.roofStartLayer < stack.layerCount()) {
      tw::models::StackData open = stack;
      open.slices.resize(static_cast<size_t>(*stack.roofStartLayer));
      rows.push_back(rowOf(id + " cut away", open, o));
    }
    const auto seat = tw::models::riderSeatOf(id);
    // The riding pose is a model of its own, named from the skin, "-ride-" and the seat's style. A
    // model without a seat leaves this null, which also keeps the empty seat from being read
    // below. A skin without that pose adds no row and no message.
    const tw::world::ModelEntry* rider =
        seat ? world.getModel(o.rider + "-ride-" + std::string(seat->style)) : nullptr;
    if (!o.rider.empty() && rider && rider->stack) {
      rows.push_back(rowOf(id + " + " + rider->id, withRider(stack, *rider->stack, *seat), o));
    }
    // Frame rows have to stay last in the loop body, as this skips everything after it for the
    // current model.
    if (!o.frames) continue;
    for (const auto& [name, frames] : stack.frameSets) {
      for (size_t i = 0; i < frames.size(); ++i) {
        rows.push_back(rowOf(id + " " + name + "[" + std::to_string(i) + "]", *frames[i], o));
      }
    }
  }
  // Reached when the options select nothing and also when none of the selected ids has a model; no
  // file is written in either case.
  if (rows.empty()) {
    std::fprintf(stderr, "[ModelSheet] nothing selected\n");
    return 1;
  }
  const tw::models::Rgba bg = tw::models::hexRgb(o.background);
  const tw::sheet::Image sheet = tw::sheet::composeSheet(rows, bg.packed(), 2, o.columns);
  if (!stbi_write_png(o.out.c_str(), sheet.width, sheet.height, 4, sheet.pixels.data(),
                      sheet.width * 4)) {
    std::fprintf(stderr, "[ModelSheet] could not write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("%s: %zu models, %dx%d\n", o.out.c_str(), rows.size(), sheet.width, sheet.height);
  return 0;
}
