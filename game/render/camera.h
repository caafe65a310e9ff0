// The world camera: where the view looks, how it turns and tilts, and the projection between
// world pixels on the ground plane and drawing-surface pixels. Headless; the SDL binding feeds
// its input operations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"

namespace tw::render {

inline constexpr double kMinUserZoom = 2.5;
inline constexpr double kMaxUserZoom = 5.0;
// The world surface's scale relative to the window.
inline constexpr double kMinRenderScale = 0.25;
inline constexpr double kMaxRenderScale = 1.0;
inline constexpr double kDefaultUserZoom = 3.0;
inline constexpr double kAngledPitch = 52.0;
inline constexpr double kTopDownPitch = 90.0;
inline constexpr double kViewStep = 45.0;
inline constexpr double kDefaultZoomStep = 0.4;

struct ScreenPoint {
  double sx = 0;
  double sy = 0;
  double rotY = 0;  // depth: larger is nearer the viewer (lower on the screen)
};

struct GroundPoint {
  double x = 0;
  double z = 0;
};

// What the camera follows this frame: the local player's position and whether it is driving.
struct FollowTarget {
  double x = 0;
  double y = 0;
  bool inVehicle = false;
};

// The camera's per-frame values as handed to other systems' draw steps.
struct RenderContext {
  double cx = 0, cy = 0, centerX = 0, centerY = 0;
  double x = 0, camX = 0, y = 0, camY = 0;
  double zoom = 1, pitchScale = 1, viewAngle = 0;
  double layerOffset = 1, offsetFactor = 0, cosV = 1, sinV = 0;
};

// Drawing-surface size for a window, and the surface pixels per window pixel.
struct SurfaceSize {
  int width = 0;
  int height = 0;
  double pixelScale = 1.0;
};

// Surface sizing: the render scale (or, on phones with a dense screen, an integer fraction of
// the physical pixels) applied to the window, never below 320 x 240.
SurfaceSize surfaceSizeFor(int windowW, int windowH, double renderScale, bool isMobile,
                           double devicePixelRatio);

class Camera;
// The ground circle a view shows, in world px, that the city server sends state within: the
// surface's half diagonal stretched by the pitch, over the zoom, plus what the player's own
// height reveals, plus a margin.
double viewRadius(const Camera& camera, double playerElevation);

class Camera {
 public:
  static constexpr double camLerpSpeed = 10.0;
  static constexpr double layerOffset = 1.0;
  static constexpr bool rotateEntitiesWithCamera = true;

  // Listeners, called with the new pitch, yaw or user zoom.
  std::function<void(double)> onPitchChange;
  std::function<void(double)> onViewAngleChange;
  std::function<void(double)> onZoomChange;
  // Called when pitch, user zoom or pixel scale changed: images baked for one zoom and pitch
  // are stale.
  std::function<void()> onBakedImagesStale;

  Camera();

  double camX() const { return camX_; }
  double camY() const { return camY_; }
  double targetCamX() const { return targetCamX_; }
  double targetCamY() const { return targetCamY_; }
  void jumpTo(double x, double y);

  double userZoom() const { return userZoom_; }
  double zoom() const { return userZoom_ * pixelScale_; }
  double pitchDeg() const { return pitchDeg_; }
  double viewAngle() const { return viewAngle_; }
  double renderScale() const { return renderScale_; }
  double pixelScale() const { return pixelScale_; }
  double uiScale() const { return pixelScale_; }

  // Follow step: on foot the camera sits on the target; in a vehicle it closes a fraction
  // min(1, dt * camLerpSpeed) of the distance each frame. dt in seconds.
  void updateCamera(double dt, const std::optional<FollowTarget>& target);

  double rotateCameraStep(int direction);
  double setViewAngle(double degrees);
  double setPitch(double degrees);
  double togglePitchMode();
  double setUserZoom(double z);
  double zoomIn(double step = kDefaultZoomStep) { return setUserZoom(userZoom_ + step); }
  double zoomOut(double step = kDefaultZoomStep) { return setUserZoom(userZoom_ - step); }
  // Writes the effective zoom: the user zoom becomes value / pixel scale.
  void setZoom(double value) { setUserZoom(value / pixelScale_); }
  void resetCamera();

  double setRenderScale(double s);
  // Sizes the drawing surface for a window; returns the new surface size.
  SurfaceSize resize(int windowW, int windowH, bool isMobile = false, double dpr = 1.0);
  int surfaceWidth() const { return surfaceW_; }
  int surfaceHeight() const { return surfaceH_; }
  double screenUIWidth() const { return surfaceW_ / pixelScale_; }
  double screenUIHeight() const { return surfaceH_ / pixelScale_; }

  // Per-frame values, recomputed by beginFrame. shakeX/shakeY move the screen centre.
  void beginFrame(int shakeX = 0, int shakeY = 0);
  const RenderContext& renderContext() const { return context_; }
  // Counts frames, wrapping at 2^31; per-frame caches expire on it.
  uint32_t frame() const { return frame_; }
  double cx() const { return cx_; }
  double cy() const { return cy_; }
  double cosV() const { return cosV_; }
  double sinV() const { return sinV_; }
  double pitchScale() const { return pitchScale_; }
  double offsetFactor() const { return offsetFactor_; }

  ScreenPoint worldToScreen(double x, double z, double elevation = 0) const;
  // The ground point under a surface pixel (the unshaken centre).
  GroundPoint screenToWorld(double sx, double sy) const;
  // Screen lift, in surface pixels, of layer i of a stack drawn at scale s.
  double layerLift(int layer, double scale = 1.0) const;

  // A font size given in window pixels, in surface pixels (to one decimal).
  double surfaceFontPx(double windowPx) const;

  // How far the view reaches, in world pixels: for picking entity candidates, for copying
  // terrain, and for the traffic view report (which also covers the local player's height).
  double entityCandidateRadius() const;
  double terrainCopyRadius() const;
  double trafficViewRadius(double localPlayerElevation) const;

 private:
  void applyYaw(double yaw);
  void applyPitch(double pitch);
  void bakedImagesStale();

  double camX_ = 0, camY_ = 0;
  double targetCamX_ = 0, targetCamY_ = 0;
  double userZoom_ = kDefaultUserZoom;
  double pitchDeg_ = kAngledPitch;
  double viewAngle_ = 0;
  double renderScale_ = 1.0;
  double pixelScale_ = 1.0;
  int windowW_ = 320, windowH_ = 240;
  bool isMobile_ = false;
  double dpr_ = 1.0;
  int surfaceW_ = 320, surfaceH_ = 240;
  double cx_ = 160, cy_ = 120;
  double cosV_ = 1, sinV_ = 0;
  double pitchScale_ = 1, offsetFactor_ = 0;
  uint32_t frame_ = 0;
  RenderContext context_;
};

enum class CameraKey { BracketLeft, PageDown, Minus, BracketRight, PageUp, Plus, Equal, V, R };

// The camera's input rules (drag, wheel, pinch, keys) as operations on a Camera. Times come
// from the clock. Key operations return the toast to show, if any.
class CameraControls {
 public:
  CameraControls(Camera& camera, const Clock& clock) : camera_(camera), clock_(clock) {}

  void dragStart();
  void dragMove(double dx, double dy);
  void wheel(double deltaY, bool ctrl, bool shift);
  void pinchStart(double fingerDistance);
  void pinchMove(double fingerDistance);
  std::optional<std::string> key(CameraKey key, bool repeat);

 private:
  Camera& camera_;
  const Clock& clock_;
  double dragAccX_ = 0, dragAccY_ = 0;
  double wheelAcc_ = 0;
  std::optional<double> lastWheelEventMs_;
  std::optional<double> lastWheelStepMs_;
  double pinchStartZoom_ = kDefaultUserZoom, pinchStartDistance_ = 0;
};

}  // namespace tw::render
