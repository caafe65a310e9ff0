// The drawing facade over SDL_Renderer that every world and screen drawer uses: textures made
// from CPU pixels, images under a full 2D affine transform, opacity, colour modulation, blend
// modes, rectangle and path fills, thick and dashed strokes, gradients and glows, clipping,
// render targets and text from a FreeType glyph atlas. Sampling is always nearest.
//
// Coordinates given to drawing calls are user coordinates, mapped to target pixels by the
// current transform. save()/restore() keep the transform, opacity, blend mode and clip.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "game/models/stack.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace tw::render {

// A straight-alpha colour.
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

// "#rrggbb" as a colour; alpha 0..1.
constexpr Color rgb(uint32_t hex, double alpha = 1.0) {
  return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8),
          static_cast<uint8_t>(hex), static_cast<uint8_t>(alpha * 255.0 + 0.5)};
}
inline constexpr Color kWhite{255, 255, 255, 255};

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// x' = a·x + c·y + e, y' = b·x + d·y + f (the canvas convention).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotation(double radians);
  // this ∘ other: other is applied first.
  Affine operator*(const Affine& other) const;
  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Affine inverse() const;
  // Length of a user unit in target pixels (the square root of the area scale).
  double linearScale() const;
};

enum class BlendMode {
  SourceOver,  // premultiplied
  Additive,
  Screen,
};

namespace detail {
struct TextureEntry;
}

// A shared handle to a GPU texture. The canvas keeps the way to make it again (its CPU pixels,
// a rebuild callback, or for render targets an empty image of its size), so a device or target
// reset only drops the GPU copy; the next use rebuilds it.
class Texture {
 public:
  Texture() = default;
  explicit operator bool() const { return entry_ != nullptr; }
  int width() const;
  int height() const;

 private:
  friend class Canvas;
  explicit Texture(std::shared_ptr<detail::TextureEntry> entry) : entry_(std::move(entry)) {}
  std::shared_ptr<detail::TextureEntry> entry_;
};

// The compiled-in fonts the canvas can draw text with.
enum class FontFace { Body, BodyBold, Title, Mono, Pixel };

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  FontFace face = FontFace::Body;
  double px = 16;  // size in user units
  Color color = kWhite;
  TextAlign align = TextAlign::Left;
};

// A colour stop of a radial gradient, offset 0 (centre) to 1 (rim).
struct ColorStop {
  double offset = 0;
  Color color;
};

class Canvas {
 public:
  explicit Canvas(SDL_Renderer* renderer);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }

  // ---- textures ----
  // Pixels are straight RGBA as the models hold them; they are premultiplied at upload.
  Texture createTexture(std::shared_ptr<const models::Slice> pixels);
  // A texture whose pixels come from `rebuild` whenever the GPU copy must be made.
  Texture createTexture(int width, int height, std::function<models::Slice()> rebuild);
  // Replaces the pixels of a texture made from CPU pixels (same or new size).
  void updateTexture(Texture& texture, std::shared_ptr<const models::Slice> pixels);
  // An offscreen target, transparent when created and after a reset.
  Texture createTarget(int width, int height);
  // The device or its render targets were reset: drop every GPU copy, to be rebuilt on use.
  void onDeviceReset();

  // ---- state ----
  void save();
  void restore();
  const Affine& transform() const { return state_.transform; }
  void setTransform(const Affine& transform) { state_.transform = transform; }
  // Post-multiplies the current transform (the new step applies first to user coordinates).
  void apply(const Affine& step) { state_.transform = state_.transform * step; }
  void translate(double dx, double dy) { apply(Affine::translation(dx, dy)); }
  void scale(double sx, double sy) { apply(Affine::scaling(sx, sy)); }
  void rotate(double radians) { apply(Affine::rotation(radians)); }
  double alpha() const { return state_.alpha; }
  void setAlpha(double alpha);
  void setBlend(BlendMode mode) { state_.blend = mode; }
  // Intersects the clip with the target-pixel bounding box of `rect` under the transform.
  void clipRect(const Rect& rect);

  // ---- targets ----
  // Draws into `target` until popTarget; the state is saved and reset for the target.
  void pushTarget(const Texture& target);
  void popTarget();
  int targetWidth() const;
  int targetHeight() const;
  // Fills the whole target (ignores transform, alpha and clip).
  void clear(Color color);

  // ---- drawing ----
  // The `src` part of the texture onto the user rectangle `dst`, modulated by `tint`.
  void drawImage(const Texture& texture, const Rect& src, const Rect& dst, Color tint = kWhite);
  void drawImage(const Texture& texture, double x, double y);
  // Many parts of one texture in a single submission.
  struct ImagePiece {
    Rect src, dst;
  };
  void drawImages(const Texture& texture, std::span<const ImagePiece> pieces, Color tint = kWhite);
  void fillRect(const Rect& rect, Color color);
  // Many rectangles of one colour in a single submission.
  void fillRects(std::span<const Rect> rects, Color color);
  // A simple polygon, convex or concave.
  void fillPath(std::span<const Point> polygon, Color color);
  // A polyline of the given width (user units); `dash` alternates on/off lengths when not empty.
  void strokePath(std::span<const Point> points, bool closed, double width, Color color,
                  std::span<const double> dash = {});
  void strokeLine(Point from, Point to, double width, Color color,
                  std::span<const double> dash = {});
  // Linear gradient across `rect` from `c0` at point p0 to `c1` at point p1.
  void fillLinearGradient(const Rect& rect, Point p0, Color c0, Point p1, Color c1);
  // Radial gradient in a disc (rendered once per stop list, then drawn as an image).
  void fillRadialGradient(Point centre, double radius, std::span<const ColorStop> stops);
  // A soft round light fading to nothing at `radius`; usually with BlendMode::Additive.
  void drawGlow(Point centre, double radius, Color color);

  // ---- text ----
  // Baseline-less layout: `at` is the top of the line box. Emoji the game uses are drawn from
  // their colour glyphs. Glyphs are rasterised at the size the transform gives them on the
  // target, so scaled UI text stays crisp.
  void drawText(std::string_view utf8, Point at, const TextStyle& style);
  double measureText(std::string_view utf8, const TextStyle& style);

 private:
  struct State {
    Affine transform;
    double alpha = 1;
    BlendMode blend = BlendMode::SourceOver;
    bool clipped = false;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  };
  struct Target {
    Texture texture;
    std::vector<State> stack;
    State state;
  };
  class Gradients;
  class Text;

  void submit(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices);
  void fillTriangles(std::span<const Point> points, std::span<const int> indices, Color color);
  // A user-space quad (corners in order) with the texture part `src` (texture pixels).
  void drawQuad(const Texture& texture, const Point (&corners)[4], const Rect& src, Color tint);
  void applyClip();
  void useBlend(SDL_Texture* texture);
  SDL_Texture* gpu(const Texture& texture);
  Texture track(std::shared_ptr<detail::TextureEntry> entry);

  SDL_Renderer* renderer_;
  // Whether the device blends premultiplied pixels (custom blend modes); SDL's software
  // renderer does not, so there textures keep straight alpha and its built-in modes are used.
  bool premultiplied_ = false;
  State state_;
  std::vector<State> stack_;
  std::vector<Target> targets_;
  std::vector<std::weak_ptr<detail::TextureEntry>> textures_;
  std::unique_ptr<Gradients> gradients_;
  std::unique_ptr<Text> text_;
};

}  // namespace tw::render
