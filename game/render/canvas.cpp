/*
 * Turns drawing calls in user coordinates into SDL_RenderGeometry triangles and manages the
 * textures behind them. Image and fill calls map their corners through the current transform, bake
 * tint and opacity into vertex colours, and meet in submit(), which sets clip and blend just
 * before drawing. Textures are lazy: creation only records a size and a pixel source, and gpu()
 * makes or refreshes the SDL texture on first use. One flag, probed at construction, decides
 * whether pixels, vertex colours and blend modes are all premultiplied or all straight. The SDL
 * renderer must outlive the canvas.
 */
#include "game/render/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "common/log.h"
#include "game/render/canvas_text.h"

namespace tw::render {

namespace detail {

// The record that copies of a Texture handle share. Its pixel source is `pixels`, else `rebuild`,
// else, for a target, a transparent clear. It owns `gpu`, so copying an entry would destroy the
// same SDL texture twice.
struct TextureEntry {
  int width = 0;
  int height = 0;
  std::shared_ptr<const models::Slice> pixels;
  std::function<models::Slice()> rebuild;
  bool target = false;
  SDL_Texture* gpu = nullptr;
  // True while `gpu` lacks the current contents. A texture can exist and still be stale, as after
  // updateTexture() with pixels of the same size; gpu() then uploads again without recreating it.
  bool stale = true;

  // Can be called repeatedly: the pointer is cleared after the destroy, and the entry keeps its
  // size and source so that gpu() can build it again.
  void dropGpu() {
    if (gpu) SDL_DestroyTexture(gpu);
    gpu = nullptr;
    stale = true;
  }
  ~TextureEntry() { dropGpu(); }
};

}  // namespace detail

int Texture::width() const {
  return entry_ ? entry_->width : 0;
}
int Texture::height() const {
  return entry_ ? entry_->height : 0;
}

// ---- affine ----

Affine Affine::rotation(double radians) {
  const double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

// For example, translation(10, 0) * scaling(2, 2) sends (1, 0) to (12, 0): it is scaled to 2 first
// and then moved by 10.
Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,     a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

// Inverts the 2x2 part, then runs the negated offset through it. With scale 2 and offset (10, 0),
// the inverse has scale 0.5 and offset -5, so 12 goes back to 1. A transform that flattens the
// plane has no inverse and yields the identity, so callers get no sign of failure.
Affine Affine::inverse() const {
  const double det = a * d - b * c;
  if (det == 0) return {};
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

// The absolute value keeps mirrored transforms, whose determinant is negative, from giving NaN.
// Uneven scales are averaged geometrically: scaling(2, 8) gives 4.
double Affine::linearScale() const {
  return std::sqrt(std::abs(a * d - b * c));
}

namespace {

// The source colour is already multiplied by its alpha, so its factor is ONE in each mode.
SDL_BlendMode premultipliedMode(BlendMode mode) {
  switch (mode) {
    case BlendMode::Additive:
      // Colours add up, while the alpha factors ZERO and ONE leave the target's alpha as it was,
      // so a light drawn into an offscreen target does not make it more opaque.
      return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                        SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    case BlendMode::Screen:
      // Computes s + d * (1 - s) per channel: 0.5 over 0.5 gives 0.75, and the result cannot pass
      // 1.
      return SDL_ComposeCustomBlendMode(
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDOPERATION_ADD,
          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    case BlendMode::SourceOver:
      break;
  }
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                    SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                    SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// The built-in equivalents for straight-alpha pixels; screen has none and adds instead.
SDL_BlendMode straightMode(BlendMode mode) {
  return mode == BlendMode::SourceOver ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
}

// Tries the screen mode on a 1x1 texture and on the draw state, because submit() needs custom
// modes for both textured and plain triangles. SDL reports an unsupported mode through a non-zero
// return. The draw blend mode is put back to ordinary blending afterwards.
bool supportsCustomBlending(SDL_Renderer* renderer) {
  SDL_Texture* probe =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (!probe) return false;
  const bool ok = SDL_SetTextureBlendMode(probe, premultipliedMode(BlendMode::Screen)) == 0 &&
                  SDL_SetRenderDrawBlendMode(renderer, premultipliedMode(BlendMode::Screen)) == 0;
  SDL_DestroyTexture(probe);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  return ok;
}

// Straight RGBA pixels as the device wants them.
std::vector<uint32_t> devicePixels(const models::Slice& src, bool premultiply) {
  // Pixels hold alpha in the top byte and red in the lowest, the same layout packPixel() writes.
  if (!premultiply) return src.pixels;
  std::vector<uint32_t> out(src.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = src.pixels[i];
    const uint32_t a = p >> 24;
    // Adding 127 rounds to the nearest value instead of down: 200 at alpha 128 gives 25727 / 255 =
    // 100. The largest product, 255 * 255, is far from overflowing 32 bits.
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    out[i] =
        (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
  }
  return out;
}

// Twice the signed area of the triangle o, a, b: the sign tells which way the path turns at a, and
// zero means the points are in line.
double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The point is outside only if it lies on different sides of two edges, so this works for either
// winding. A point on an edge has a zero there and counts as inside.
bool insideTriangle(Point p, Point a, Point b, Point c) {
  const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon; returns triangle indices.
std::vector<int> triangulate(std::span<const Point> poly) {
  const int n = static_cast<int>(poly.size());
  std::vector<int> out;
  if (n < 3) return out;
  double area = 0;
  for (int i = 0; i < n; ++i) {
    const Point p = poly[i], q = poly[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  // The sign of the shoelace sum gives the winding. Multiplying the corner test by it makes convex
  // corners positive for both directions.
  const double orient = area >= 0 ? 1 : -1;
  std::vector<int> ring(n);
  for (int i = 0; i < n; ++i) ring[i] = i;
  int guard = 0;
  while (ring.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    const int m = static_cast<int>(ring.size());
    for (int i = 0; i < m; ++i) {
      const int ia = ring[(i + m - 1) % m], ib = ring[i], ic = ring[(i + 1) % m];
      if (cross(poly[ia], poly[ib], poly[ic]) * orient <= 0) continue;  // reflex or flat
      bool ear = true;
      // Only corners still in the ring matter; those already clipped lie outside the remaining
      // polygon.
      for (int j : ring) {
        if (j == ia || j == ib || j == ic) continue;
        if (insideTriangle(poly[j], poly[ia], poly[ib], poly[ic])) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + i);
      clipped = true;
      // The ring has just changed size, so `m` and the neighbours are out of date; the search
      // starts again from the first corner.
      break;
    }
    if (!clipped) break;  // degenerate input: fill what was found
  }
  if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

uint32_t packPixel(Color c) {
  return (uint32_t{c.a} << 24) | (uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r;
}

// Blends each channel, alpha included, in straight form. `t` is clamped, so values outside 0 to 1
// give an end colour; 200 to 100 at t = 0.25 gives 175.
Color mix(Color x, Color y, double t) {
  auto lerp = [t](uint8_t p, uint8_t q) {
    return static_cast<uint8_t>(std::lround(p + (q - p) * std::clamp(t, 0.0, 1.0)));
  };
  return {lerp(x.r, y.r), lerp(x.g, y.g), lerp(x.b, y.b), lerp(x.a, y.a)};
}

constexpr int kGradientSize = 128;

// A disc image: colour by distance from the centre (0 at the centre, 1 at the rim).
models::Slice discImage(const std::function<Color(double)>& colourAt) {
  models::Slice img(kGradientSize, kGradientSize);
  const double half = kGradientSize / 2.0;
  for (int y = 0; y < kGradientSize; ++y) {
    for (int x = 0; x < kGradientSize; ++x) {
      // Samples at pixel centres, hence the 0.5. Pixel (64, 64) is at distance 0.011, while the
      // corner pixel (0, 0) is at about 1.40 and stays fully transparent.
      const double r = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
      img.at(x, y) = r <= 1 ? packPixel(colourAt(r)) : 0;
    }
  }
  return img;
}

// Expects stops in ascending offset order. Before the first and after the last stop the end
// colours hold. Between stops at 0.2 and 0.6, r = 0.3 gives a fraction of 0.25. Two stops with the
// same offset make a hard edge: the earlier one applies up to that offset, the later one just
// beyond it.
Color colourAtStops(std::span<const ColorStop> stops, double r) {
  if (stops.empty()) return {0, 0, 0, 0};
  if (r <= stops.front().offset) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (r <= stops[i].offset) {
      const double span = stops[i].offset - stops[i - 1].offset;
      return mix(stops[i - 1].color, stops[i].color,
                 span > 0 ? (r - stops[i - 1].offset) / span : 1.0);
    }
  }
  return stops.back().color;
}

}  // namespace

// Pre-rendered gradient discs, one per stop list, and the white glow.
class Canvas::Gradients {
 public:
  explicit Gradients(Canvas& canvas) : canvas_(canvas) {}

  // Returns a reference into the map, which stays valid when other gradients are added because
  // std::map does not move its nodes. Discs are kept for the life of the canvas.
  const Texture& radial(std::span<const ColorStop> stops) {
    std::vector<uint64_t> key;
    for (const ColorStop& s : stops) {
      // Packs a stop into 64 bits: the offset in millionths above, the colour below. Offset 0.5
      // becomes 500000, and offsets that round to the same millionth share a disc.
      key.push_back((static_cast<uint64_t>(std::lround(s.offset * 1e6)) << 32) |
                    packPixel(s.color));
    }
    Texture& tex = radial_[key];
    if (!tex) {
      // The callback can run long after this call, on first use or after a device reset, when the
      // caller's span may be gone. It therefore owns its stops.
      std::vector<ColorStop> copy(stops.begin(), stops.end());
      tex = canvas_.createTexture(kGradientSize, kGradientSize, [copy] {
        return discImage([&copy](double r) { return colourAtStops(copy, r); });
      });
    }
    return tex;
  }

  const Texture& glow() {
    if (!glow_) {
      glow_ = canvas_.createTexture(kGradientSize, kGradientSize, [] {
        return discImage([](double r) {
          // Squared falloff makes the light fade gently at the rim: at half the radius alpha is
          // 255 * 0.25, rounded to 64. The colour is white so that the tint in drawGlow() alone
          // sets the hue.
          const double k = (1 - r) * (1 - r);
          return Color{255, 255, 255, static_cast<uint8_t>(std::lround(255 * k))};
        });
      });
    }
    return glow_;
  }

 private:
  Canvas& canvas_;
  std::map<std::vector<uint64_t>, Texture> radial_;
  Texture glow_;
};

// ---- canvas ----

Canvas::Canvas(SDL_Renderer* renderer)
    : renderer_(renderer),
      premultiplied_(supportsCustomBlending(renderer)),
      gradients_(std::make_unique<Gradients>(*this)),
      text_(std::make_unique<Text>(*this)) {}

// Releases the canvas's own helpers first, then strips the SDL texture from entries that callers
// still hold. Such handles can outlive the canvas, and destroying them later no longer touches
// SDL.
Canvas::~Canvas() {
  text_.reset();
  gradients_.reset();
  for (auto& weak : textures_) {
    if (auto entry = weak.lock()) entry->dropGpu();
  }
}

// The list holds weak pointers so that it does not keep textures alive; it exists to let
// onDeviceReset() and the destructor reach the live ones. Dead entries are removed at each
// creation, which keeps the list from growing without bound.
Texture Canvas::track(std::shared_ptr<detail::TextureEntry> entry) {
  std::erase_if(textures_, [](const auto& w) { return w.expired(); });
  textures_.push_back(entry);
  return Texture(std::move(entry));
}

// Null pixels give a valid handle of size 0 x 0. gpu() returns null for it, so drawing it does
// nothing until updateTexture() supplies pixels.
Texture Canvas::createTexture(std::shared_ptr<const models::Slice> pixels) {
  auto entry = std::make_shared<detail::TextureEntry>();
  entry->width = pixels ? pixels->width : 0;
  entry->height = pixels ? pixels->height : 0;
  entry->pixels = std::move(pixels);
  return track(std::move(entry));
}

Texture Canvas::createTexture(int width, int height, std::function<models::Slice()> rebuild) {
  auto entry = std::make_shared<detail::TextureEntry>();
  entry->width = width;
  entry->height = height;
  entry->rebuild = std::move(rebuild);
  return track(std::move(entry));
}

// Changes the shared entry, so other copies of the handle show the new pixels too. An empty handle
// gets a new entry instead.
void Canvas::updateTexture(Texture& texture, std::shared_ptr<const models::Slice> pixels) {
  if (!texture) {
    texture = createTexture(std::move(pixels));
    return;
  }
  detail::TextureEntry& e = *texture.entry_;
  // An SDL texture cannot change size, so a different size forces a new one; with the same size
  // only the upload is repeated.
  if (!pixels || pixels->width != e.width || pixels->height != e.height) e.dropGpu();
  e.width = pixels ? pixels->width : 0;
  e.height = pixels ? pixels->height : 0;
  e.pixels = std::move(pixels);
  e.stale = true;
}

Texture Canvas::createTarget(int width, int height) {
  auto entry = std::make_shared<detail::TextureEntry>();
  entry->width = width;
  entry->height = height;
  entry->target = true;
  return track(std::move(entry));
}

void Canvas::onDeviceReset() {
  for (auto& weak : textures_) {
    if (auto entry = weak.lock()) entry->dropGpu();
  }
}

// Gives the SDL texture ready for use, creating and filling it if needed. The handle must not be
// empty, since the entry is dereferenced at once. Null means a size of zero or a failed creation;
// after a failure the entry stays stale and the next use tries again.
SDL_Texture* Canvas::gpu(const Texture& texture) {
  detail::TextureEntry& e = *texture.entry_;
  if (e.gpu && !e.stale) return e.gpu;
  if (e.width <= 0 || e.height <= 0) return nullptr;
  if (!e.gpu) {
    e.gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                              e.target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                              e.width, e.height);
    if (!e.gpu) {
      log::warn("[Render] Textura " + std::to_string(e.width) + "x" + std::to_string(e.height) +
                " não criada: " + SDL_GetError());
      return nullptr;
    }
    SDL_SetTextureScaleMode(e.gpu, SDL_ScaleModeNearest);
  }
  if (e.target) {
    // This may run in the middle of drawing to another target, so that target is put back after
    // the clear.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, e.gpu);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
  } else {
    // `rebuilt` is a local so that `src` can refer to it until the upload is done. The callback is
    // run only when there are no stored pixels.
    const models::Slice rebuilt = e.pixels ? models::Slice{} : e.rebuild();
    const models::Slice& src = e.pixels ? *e.pixels : rebuilt;
    // SDL_UpdateTexture reads width * height * 4 bytes, so a source of another size must not reach
    // it.
    if (src.width == e.width && src.height == e.height) {
      const std::vector<uint32_t> data = devicePixels(src, premultiplied_);
      SDL_UpdateTexture(e.gpu, nullptr, data.data(), e.width * 4);
    }
  }
  e.stale = false;
  return e.gpu;
}

void Canvas::save() {
  stack_.push_back(state_);
}

// Without a matching save() this does nothing. The stack belongs to the current target, so a
// restore() inside pushTarget() cannot reach states saved outside it.
void Canvas::restore() {
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
}

// Replaces the opacity rather than multiplying it; for nested fades the caller has to multiply by
// alpha() itself.
void Canvas::setAlpha(double alpha) {
  state_.alpha = std::clamp(alpha, 0.0, 1.0);
}

// The clip is stored in target pixels, so later transform changes do not move it. Under a rotation
// the box is larger than the rectangle itself, and what lies between the two is still drawn.
void Canvas::clipRect(const Rect& rect) {
  const Point corners[4] = {state_.transform.apply({rect.x, rect.y}),
                            state_.transform.apply({rect.x + rect.w, rect.y}),
                            state_.transform.apply({rect.x, rect.y + rect.h}),
                            state_.transform.apply({rect.x + rect.w, rect.y + rect.h})};
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
  int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
  // A further clip can only shrink the area; it grows again only through restore() or a change of
  // target.
  if (state_.clipped) {
    ix0 = std::max(ix0, state_.clipX0), iy0 = std::max(iy0, state_.clipY0);
    ix1 = std::min(ix1, state_.clipX1), iy1 = std::min(iy1, state_.clipY1);
  }
  state_.clipped = true;
  state_.clipX0 = ix0, state_.clipY0 = iy0;
  // Keeps the right and bottom edges from falling below the left and top ones. Clipping x to
  // 0..100 and then to 120..150 gives 120..100, stored as 120..120, an empty area that submit()
  // skips.
  state_.clipX1 = std::max(ix0, ix1), state_.clipY1 = std::max(iy0, iy1);
}

// The saved record holds a copy of the handle, so the target stays alive while it is drawn to.
// Drawing then starts with the identity transform, full opacity and no clip.
void Canvas::pushTarget(const Texture& target) {
  SDL_Texture* tex = target ? gpu(target) : nullptr;
  if (!tex) return;
  targets_.push_back({target, std::move(stack_), state_});
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
  stack_.clear();
  state_ = State{};
  SDL_SetRenderTarget(renderer_, tex);
}

void Canvas::popTarget() {
  if (targets_.empty()) return;
  Target top = std::move(targets_.back());
  targets_.pop_back();
  stack_ = std::move(top.stack);
  state_ = top.state;
  // Goes back to the enclosing target, or to the window when none is left. Asking gpu() again,
  // rather than keeping a raw pointer, covers an outer texture that was dropped meanwhile.
  SDL_SetRenderTarget(renderer_, targets_.empty() ? nullptr : gpu(targets_.back().texture));
}

// For the window this is the renderer's output size in pixels, which can differ from the window
// size on high-density displays.
int Canvas::targetWidth() const {
  if (!targets_.empty()) return targets_.back().texture.width();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Canvas::targetHeight() const {
  if (!targets_.empty()) return targets_.back().texture.height();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void Canvas::clear(Color color) {
  // SDL's clip stays off after this; state_ keeps its own, and the next submit() applies it again.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderClear(renderer_);
}

void Canvas::applyClip() {
  if (!state_.clipped) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect r{state_.clipX0, state_.clipY0, state_.clipX1 - state_.clipX0,
                   state_.clipY1 - state_.clipY0};
  SDL_RenderSetClipRect(renderer_, &r);
}

// The mode must match the form of the colours: devicePixels() and vertexColour() follow the same
// flag. SDL takes the mode from the texture for textured triangles and from the draw state for
// plain ones.
void Canvas::useBlend(SDL_Texture* texture) {
  const SDL_BlendMode mode =
      premultiplied_ ? premultipliedMode(state_.blend) : straightMode(state_.blend);
  if (texture) {
    SDL_SetTextureBlendMode(texture, mode);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
  }
}

// The common end of the image and fill calls. Clip and blend are set for each submission because
// clear() changes SDL's state behind state_. Nothing is sent when the opacity is zero or the clip
// is empty.
void Canvas::submit(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const int> indices) {
  if (vertices.empty() || state_.alpha <= 0) return;
  if (state_.clipped && (state_.clipX1 <= state_.clipX0 || state_.clipY1 <= state_.clipY0)) return;
  applyClip();
  useBlend(texture);
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                     indices.data(), static_cast<int>(indices.size()));
}

namespace {

// Combines the colour's alpha with the canvas opacity. Red 200 with alpha 128 at opacity 0.5 gives
// alpha 64; red becomes 50 when premultiplied and stays 200 otherwise.
SDL_Color vertexColour(Color c, double alpha, bool premultiplied) {
  const double a = c.a / 255.0 * alpha;
  const double k = premultiplied ? a : 1.0;
  auto channel = [](double v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return {channel(c.r * k), channel(c.g * k), channel(c.b * k), channel(a * 255.0)};
}

SDL_FPoint fpoint(Point p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

}  // namespace

// Corners run top-left, top-right, bottom-right, bottom-left of `src`, matching the texture
// coordinates below. gpu() has already refused sizes of zero, so the divisions are defined. A
// `src` with x 16 and w 16 in a texture 64 wide spans u 0.25 to 0.5.
void Canvas::drawQuad(const Texture& texture, const Point (&corners)[4], const Rect& src,
                      Color tint) {
  if (!texture) return;
  SDL_Texture* tex = gpu(texture);
  if (!tex) return;
  const double tw = texture.width(), th = texture.height();
  const SDL_Color colour = vertexColour(tint, state_.alpha, premultiplied_);
  const float u0 = static_cast<float>(src.x / tw), u1 = static_cast<float>((src.x + src.w) / tw);
  const float v0 = static_cast<float>(src.y / th), v1 = static_cast<float>((src.y + src.h) / th);
  const SDL_Vertex v[4] = {
      {fpoint(state_.transform.apply(corners[0])), colour, {u0, v0}},
      {fpoint(state_.transform.apply(corners[1])), colour, {u1, v0}},
      {fpoint(state_.transform.apply(corners[2])), colour, {u1, v1}},
      {fpoint(state_.transform.apply(corners[3])), colour, {u0, v1}},
  };
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  submit(tex, v, kQuad);
}

void Canvas::drawImage(const Texture& texture, const Rect& src, const Rect& dst, Color tint) {
  const Point corners[4] = {{dst.x, dst.y},
                            {dst.x + dst.w, dst.y},
                            {dst.x + dst.w, dst.y + dst.h},
                            {dst.x, dst.y + dst.h}};
  drawQuad(texture, corners, src, tint);
}

void Canvas::drawImages(const Texture& texture, std::span<const ImagePiece> pieces, Color tint) {
  if (!texture || pieces.empty()) return;
  SDL_Texture* tex = gpu(texture);
  if (!tex) return;
  const double tw = texture.width(), th = texture.height();
  const SDL_Color colour = vertexColour(tint, state_.alpha, premultiplied_);
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  v.reserve(pieces.size() * 4);
  idx.reserve(pieces.size() * 6);
  for (const ImagePiece& p : pieces) {
    const float u0 = static_cast<float>(p.src.x / tw),
                u1 = static_cast<float>((p.src.x + p.src.w) / tw);
    const float v0 = static_cast<float>(p.src.y / th),
                v1 = static_cast<float>((p.src.y + p.src.h) / th);
    const Rect& d = p.dst;
    // Indices count from the piece's first vertex: the second piece uses 4, 5, 6 and 4, 6, 7.
    // Pieces are drawn in order, so later ones cover earlier ones.
    const int base = static_cast<int>(v.size());
    v.push_back({fpoint(state_.transform.apply({d.x, d.y})), colour, {u0, v0}});
    v.push_back({fpoint(state_.transform.apply({d.x + d.w, d.y})), colour, {u1, v0}});
    v.push_back({fpoint(state_.transform.apply({d.x + d.w, d.y + d.h})), colour, {u1, v1}});
    v.push_back({fpoint(state_.transform.apply({d.x, d.y + d.h})), colour, {u0, v1}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  submit(tex, v, idx);
}

void Canvas::drawImage(const Texture& texture, double x, double y) {
  const double w = texture.width(), h = texture.height();
  drawImage(texture, {0, 0, w, h}, {x, y, w, h});
}

// Takes points in user space and applies the transform here, so callers must not map them
// beforehand. The texture coordinates are unused, since no texture is passed.
void Canvas::fillTriangles(std::span<const Point> points, std::span<const int> indices,
                           Color color) {
  const SDL_Color colour = vertexColour(color, state_.alpha, premultiplied_);
  std::vector<SDL_Vertex> v;
  v.reserve(points.size());
  for (const Point& p : points) v.push_back({fpoint(state_.transform.apply(p)), colour, {0, 0}});
  submit(nullptr, v, indices);
}

void Canvas::fillRect(const Rect& r, Color color) {
  const Point corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  fillTriangles(corners, kQuad, color);
}

// Where rectangles overlap, a translucent colour is blended once for each of them.
void Canvas::fillRects(std::span<const Rect> rects, Color color) {
  std::vector<Point> corners;
  std::vector<int> idx;
  corners.reserve(rects.size() * 4);
  idx.reserve(rects.size() * 6);
  for (const Rect& r : rects) {
    const int base = static_cast<int>(corners.size());
    corners.insert(corners.end(),
                   {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  fillTriangles(corners, idx, color);
}

void Canvas::fillPath(std::span<const Point> polygon, Color color) {
  const std::vector<int> indices = triangulate(polygon);
  fillTriangles(polygon, indices, color);
}

namespace {

// Splits a polyline into the pieces a dash pattern leaves on.
std::vector<std::pair<Point, Point>> dashPieces(std::span<const Point> pts,
                                                std::span<const double> dash) {
  std::vector<std::pair<Point, Point>> out;
  double patternTotal = 0;
  for (double d : dash) patternTotal += std::max(0.0, d);
  // An empty or all-zero pattern means a solid line. The check also protects the loop below, which
  // would never advance if every length were zero.
  const bool dashed = !dash.empty() && patternTotal > 0;
  // Pattern position, remaining length and on/off state live outside the segment loop, so dashes
  // run on around corners. With {4, 2} on two segments of length 5, the first is on from 0 to 4,
  // and the second is off until 1 and on from 1 to 5.
  size_t di = 0;
  double left = dashed ? dash[0] : 0;
  bool on = true;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Point a = pts[i], b = pts[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!dashed) {
      out.push_back({a, b});
      continue;
    }
    double pos = 0;
    while (pos < len) {
      const double step = std::min(left, len - pos);
      if (on && step > 0) {
        const double t0 = pos / len, t1 = (pos + step) / len;
        out.push_back({{a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0},
                       {a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1}});
      }
      pos += step;
      left -= step;
      // The tolerance absorbs rounding left over from the subtractions, which would otherwise
      // produce tiny extra pieces.
      if (left <= 1e-9) {
        di = (di + 1) % dash.size();
        left = dash[di];
        // Flips separately from the index, so a list of odd length swaps roles on each pass: {3}
        // gives 3 on, 3 off.
        on = !on;
      }
    }
  }
  return out;
}

}  // namespace

// Builds one quad per piece, with all quads and joins sent in a single submission. Width is in
// user units and scales with the transform, because the outline is computed before mapping.
void Canvas::strokePath(std::span<const Point> points, bool closed, double width, Color color,
                        std::span<const double> dash) {
  if (points.size() < 2 || width <= 0) return;
  std::vector<Point> path(points.begin(), points.end());
  if (closed) path.push_back(points.front());
  const double hw = width / 2;
  std::vector<Point> verts;
  std::vector<int> idx;
  auto pieces = dashPieces(path, dash);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto [a, b] = pieces[i];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 0) continue;
    // The piece's normal scaled to half the width. From (0, 0) to (10, 0) with width 4 it is (0,
    // 2), so the quad covers y from -2 to 2.
    const double nx = -(b.y - a.y) / len * hw, ny = (b.x - a.x) / len * hw;
    const int base = static_cast<int>(verts.size());
    verts.insert(
        verts.end(),
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    // Bevel join with the next piece when they touch (solid lines and dashes across corners).
    if (i + 1 < pieces.size() &&
        std::hypot(pieces[i + 1].first.x - b.x, pieces[i + 1].first.y - b.y) < 1e-9) {
      const auto [c, d] = pieces[i + 1];
      const double len2 = std::hypot(d.x - c.x, d.y - c.y);
      if (len2 <= 0) continue;
      const double mx = -(d.y - c.y) / len2 * hw, my = (d.x - c.x) / len2 * hw;
      const int j = static_cast<int>(verts.size());
      // Two triangles fan out from the shared corner, one on each side of the line. One fills the
      // wedge on the outside of the bend; the other falls on the inside, so the turn direction
      // need not be worked out.
      verts.insert(verts.end(), {b,
                                 {b.x + nx, b.y + ny},
                                 {b.x + mx, b.y + my},
                                 {b.x - nx, b.y - ny},
                                 {b.x - mx, b.y - my}});
      idx.insert(idx.end(), {j, j + 1, j + 2, j, j + 3, j + 4});
    }
  }
  fillTriangles(verts, idx, color);
}

void Canvas::strokeLine(Point from, Point to, double width, Color color,
                        std::span<const double> dash) {
  const Point pts[2] = {from, to};
  strokePath(pts, false, width, color, dash);
}

// Each corner is projected onto the line p0 to p1, and SDL interpolates between the corner
// colours. From (0, 0) to (100, 0) over a rectangle of that width, the left corners get t = 0 and
// the right ones t = 1. If both points coincide, the whole rectangle gets `c0`.
void Canvas::fillLinearGradient(const Rect& r, Point p0, Color c0, Point p1, Color c1) {
  const double dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = dx * dx + dy * dy;
  const Point corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const double t =
        len2 > 0 ? ((corners[i].x - p0.x) * dx + (corners[i].y - p0.y) * dy) / len2 : 0;
    v[i] = {fpoint(state_.transform.apply(corners[i])),
            vertexColour(mix(c0, c1, t), state_.alpha, premultiplied_),
            {0, 0}};
  }
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  submit(nullptr, v, kQuad);
}

// The disc image has a fixed size and is stretched to the diameter, so changing the radius does
// not render a new one. The canvas opacity still applies through the default white tint.
void Canvas::fillRadialGradient(Point centre, double radius, std::span<const ColorStop> stops) {
  const Texture& tex = gradients_->radial(stops);
  drawImage(tex, {0, 0, kGradientSize, kGradientSize},
            {centre.x - radius, centre.y - radius, radius * 2, radius * 2});
}

void Canvas::drawGlow(Point centre, double radius, Color color) {
  drawImage(gradients_->glow(), {0, 0, kGradientSize, kGradientSize},
            {centre.x - radius, centre.y - radius, radius * 2, radius * 2}, color);
}

void Canvas::drawText(std::string_view utf8, Point at, const TextStyle& style) {
  text_->draw(utf8, at, style);
}

double Canvas::measureText(std::string_view utf8, const TextStyle& style) {
  return text_->measure(utf8, style);
}

}  // namespace tw::render
