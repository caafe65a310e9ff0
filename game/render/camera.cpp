/*
 * Holds the view's state and turns it into a projection, with input gestures reduced to steps on
 * that state. Yaw snaps to multiples of 45°, pitch to one of two values and user zoom to a range,
 * and the cosines, sines and scales derived from them are stored at each change. beginFrame then
 * fixes the screen centre and copies the values for other draw steps, so sizing and following
 * belong before it: a resize moves the projected centre only at the next beginFrame. Listeners run
 * after the camera's new state is stored.
 */
#include "game/render/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/js_math.h"

namespace tw::render {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kTopDownThreshold = 71.0;
// Neither pitch in use reaches this floor: sin 52° is about 0.788 and sin 90° is 1.
constexpr double kMinPitchScale = 0.35;
constexpr double kPixelScaleEpsilon = 0.001;
constexpr int kMinSurfaceW = 320;
constexpr int kMinSurfaceH = 240;
constexpr uint32_t kFrameMask = 0x7fffffff;
constexpr double kEntityRadiusMargin = 600.0;
constexpr double kMobileEntityRadiusMargin = 400.0;
constexpr double kTerrainRadiusMargin = 350.0;
constexpr double kTrafficRadiusMargin = 120.0;
constexpr double kTrafficMinPitchScale = 0.05;

constexpr double kDragYawPixels = 35.0;
constexpr double kDragPitchPixels = 60.0;
constexpr double kWheelRestartMs = 220.0;
constexpr double kWheelStepDelta = 30.0;
constexpr double kWheelMinStepGapMs = 90.0;
constexpr double kCtrlWheelZoomStep = 0.2;
constexpr double kPinchApplyDelta = 0.1;

constexpr const char* kToastAngled = "Câmera: 52° (2.5D Isométrico)";
constexpr const char* kToastTopDown = "Câmera: 90° (2D Top-Down)";
constexpr const char* kToastReset = "Câmera restaurada para padrão (52° 2.5D, 0° Norte)";

// The multiple of 45 nearest to degrees, in [0, 360).
double snapYaw(double degrees) {
  // For -45 the quotient is -1, the remainder stays -45, and adding 360 gives 315. For 765 the
  // quotient is 17 and the remainder after a full turn pair is 45.
  double snapped = js::round(degrees / kViewStep) * kViewStep;
  snapped = std::fmod(snapped, 360.0);
  if (snapped < 0) snapped += 360.0;
  return snapped + 0.0;  // no -0
}

double roundTo(double value, double unit) {
  return js::round(value / unit) * unit;
}

double clampUserZoom(double z) {
  return std::clamp(z, kMinUserZoom, kMaxUserZoom);
}

}  // namespace

SurfaceSize surfaceSizeFor(int windowW, int windowH, double renderScale, bool isMobile,
                           double devicePixelRatio) {
  // On a dense phone the ratio is divided by a whole number, so each surface pixel covers whole
  // physical pixels. With ratio 3 and render scale 1 the cap is 1.5, the divisor 2 and the final
  // scale 1.5. The small subtraction keeps rounding noise just above a whole quotient from raising
  // the divisor by one.
  double scale = renderScale;
  if (isMobile && devicePixelRatio > 1) {
    const double maxScale = std::max(0.5, 1.5 * scale);
    const double divisor = std::max(1.0, std::ceil(devicePixelRatio / maxScale - 1e-6));
    scale = devicePixelRatio / divisor;
  }
  SurfaceSize size;
  size.width = std::max(kMinSurfaceW, static_cast<int>(js::round(windowW * scale)));
  size.height = std::max(kMinSurfaceH, static_cast<int>(js::round(windowH * scale)));
  // Taken from the final width, so the 320 minimum counts: a 390 wide window on a 320 surface has
  // scale 0.82, not the requested one. The inner max avoids dividing by a zero width.
  size.pixelScale = static_cast<double>(size.width) / std::max(1, windowW);
  return size;
}

// Yaw and pitch come first because beginFrame copies the values they derive into the context.
Camera::Camera() {
  applyYaw(0);
  applyPitch(kAngledPitch);
  beginFrame();
}

void Camera::jumpTo(double x, double y) {
  camX_ = targetCamX_ = x;
  camY_ = targetCamY_ = y;
}

void Camera::updateCamera(double dt, const std::optional<FollowTarget>& target) {
  if (target) {
    targetCamX_ = target->x;
    targetCamY_ = target->y;
  }
  if (!target || !target->inVehicle) {
    camX_ = targetCamX_;
    camY_ = targetCamY_;
    return;
  }
  const double f = std::min(1.0, std::max(0.0, dt) * camLerpSpeed);
  camX_ += (targetCamX_ - camX_) * f;
  camY_ += (targetCamY_ - camY_) * f;
}

// The angle is negated because the world turns opposite to the view: at yaw 90 a point to the east
// ends up at the top of the screen.
void Camera::applyYaw(double yaw) {
  viewAngle_ = yaw;
  cosV_ = std::cos(-yaw * kDegToRad);
  sinV_ = std::sin(-yaw * kDegToRad);
}

void Camera::applyPitch(double pitch) {
  pitchDeg_ = pitch;
  pitchScale_ = std::max(kMinPitchScale, std::sin(pitch * kDegToRad));
  // cos(90°) is not exactly 0 in floating point; top-down must stack every layer on one row.
  offsetFactor_ = pitch >= kTopDownPitch ? 0.0 : std::cos(pitch * kDegToRad);
}

void Camera::bakedImagesStale() {
  if (onBakedImagesStale) onBakedImagesStale();
}

// Wrapping is left to setViewAngle, so a step of -1 from 0 asks for -45 and arrives at 315.
double Camera::rotateCameraStep(int direction) {
  return setViewAngle(snapYaw(viewAngle_) + direction * kViewStep);
}

// Returns the yaw now in force. A non-finite angle or one that snaps to the current yaw changes
// nothing and calls no listener.
double Camera::setViewAngle(double degrees) {
  if (!std::isfinite(degrees)) return viewAngle_;
  const double yaw = snapYaw(degrees);
  if (yaw == viewAngle_) return viewAngle_;
  applyYaw(yaw);
  if (onViewAngleChange) onViewAngleChange(yaw);
  return yaw;
}

// Only two pitches exist: 70 gives 52 and 71 gives 90. NaN fails the comparison and so selects the
// angled pitch.
double Camera::setPitch(double degrees) {
  const double pitch = degrees >= kTopDownThreshold ? kTopDownPitch : kAngledPitch;
  if (pitch == pitchDeg_) return pitch;
  applyPitch(pitch);
  bakedImagesStale();
  if (onPitchChange) onPitchChange(pitch);
  return pitch;
}

double Camera::togglePitchMode() {
  return setPitch(pitchDeg_ == kTopDownPitch ? kAngledPitch : kTopDownPitch);
}

double Camera::setUserZoom(double z) {
  if (!std::isfinite(z)) return userZoom_;
  // Rounding to hundredths comes before the clamp, so the result cannot leave the range. It also
  // lets requests that differ only by tiny fractions compare equal below and skip the listeners.
  const double zoom = clampUserZoom(roundTo(z, 0.01));
  if (zoom == userZoom_) return zoom;
  userZoom_ = zoom;
  bakedImagesStale();
  if (onZoomChange) onZoomChange(zoom);
  return zoom;
}

void Camera::resetCamera() {
  setViewAngle(0);
  // Must be read before the two values are overwritten, or the baked images would never be
  // reported stale here.
  const bool changed = pitchDeg_ != kAngledPitch || userZoom_ != kDefaultUserZoom;
  applyPitch(kAngledPitch);
  userZoom_ = kDefaultUserZoom;
  if (changed) bakedImagesStale();
  // Unlike the setters, a reset reports pitch and zoom even when they already had their defaults;
  // the yaw listener still needs a real change.
  if (onPitchChange) onPitchChange(pitchDeg_);
  if (onZoomChange) onZoomChange(userZoom_);
}

// Reapplies the last window size, so the surface and pixel scale follow at once. A non-finite
// scale is refused and the current one returned.
double Camera::setRenderScale(double s) {
  if (!std::isfinite(s)) return renderScale_;
  renderScale_ = std::clamp(s, kMinRenderScale, kMaxRenderScale);
  resize(windowW_, windowH_, isMobile_, dpr_);
  return renderScale_;
}

SurfaceSize Camera::resize(int windowW, int windowH, bool isMobile, double dpr) {
  windowW_ = windowW;
  windowH_ = windowH;
  isMobile_ = isMobile;
  dpr_ = dpr;
  const SurfaceSize size = surfaceSizeFor(windowW, windowH, renderScale_, isMobile, dpr);
  surfaceW_ = size.width;
  surfaceH_ = size.height;
  // Compared with the old scale before it is replaced. The tolerance ignores the small shifts that
  // come from rounding the width to whole pixels.
  const bool scaleChanged = std::abs(size.pixelScale - pixelScale_) > kPixelScaleEpsilon;
  pixelScale_ = size.pixelScale;
  if (scaleChanged) bakedImagesStale();
  return size;
}

void Camera::beginFrame(int shakeX, int shakeY) {
  // The centre is a whole pixel, and whole shake offsets move the drawing by exactly that many
  // pixels.
  cx_ = std::floor(surfaceW_ / 2.0) + shakeX;
  cy_ = std::floor(surfaceH_ / 2.0) + shakeY;
  frame_ = (frame_ + 1) & kFrameMask;
  context_ = {.cx = cx_,
              .cy = cy_,
              .centerX = cx_,
              .centerY = cy_,
              .x = camX_,
              .camX = camX_,
              .y = camY_,
              .camY = camY_,
              .zoom = zoom(),
              .pitchScale = pitchScale_,
              .viewAngle = viewAngle_,
              .layerOffset = layerOffset,
              .offsetFactor = offsetFactor_,
              .cosV = cosV_,
              .sinV = sinV_};
}

// Rotates about the camera, then scales; the pitch squashes only the vertical axis. Elevation
// raises the point: 10 units at zoom 3 and 52° lift it about 18.5 pixels, and from above they lift
// it by none. Depth is the rotated distance before zoom and pitch.
ScreenPoint Camera::worldToScreen(double x, double z, double elevation) const {
  const double relX = x - camX_;
  const double relY = z - camY_;
  const double rotX = relX * cosV_ - relY * sinV_;
  const double rotY = relX * sinV_ + relY * cosV_;
  const double k = zoom();
  return {std::floor(cx_ + rotX * k),
          std::floor(cy_ + rotY * k * pitchScale_ - elevation * layerOffset * k * offsetFactor_),
          rotY};
}

// Undoes worldToScreen for elevation 0, using the transposed rotation. The centre is computed from
// the surface size rather than read from cx_ and cy_, so shake does not move the aim. Zoom and
// pitch scale are both above zero, so the divisions hold.
GroundPoint Camera::screenToWorld(double sx, double sy) const {
  const double k = zoom();
  const double rotX = (sx - std::floor(surfaceW_ / 2.0)) / k;
  const double rotY = (sy - std::floor(surfaceH_ / 2.0)) / (k * pitchScale_);
  const double relX = rotX * cosV_ + rotY * sinV_;
  const double relY = -rotX * sinV_ + rotY * cosV_;
  return {relX + camX_, relY + camY_};
}

double Camera::layerLift(int layer, double scale) const {
  // The whole product is rounded, not the lift of one layer: 24 layers at zoom 3 and 52° give 44,
  // where 24 rounded lifts of 2 would give 48.
  return js::round(layer * layerOffset * zoom() * scale * offsetFactor_);
}

double Camera::surfaceFontPx(double windowPx) const {
  return js::round(windowPx * uiScale() * 10) / 10;
}

double Camera::entityCandidateRadius() const {
  const double k = zoom();
  const double margin = isMobile_ ? kMobileEntityRadiusMargin : kEntityRadiusMargin;
  return std::ceil(std::hypot(cx_ / k, cy_ / (k * pitchScale_))) + margin;
}

// Divides the whole half diagonal by the pitch scale, not just its vertical part, so before
// margins it reaches at least as far as the entity radius.
double Camera::terrainCopyRadius() const {
  return std::ceil(std::hypot(cx_, cy_) / (zoom() * pitchScale_)) + kTerrainRadiusMargin;
}

double Camera::trafficViewRadius(double localPlayerElevation) const {
  const double p = std::max(kTrafficMinPitchScale, pitchScale_);
  return std::hypot(surfaceW_ / 2.0, surfaceH_ / (2 * p)) / zoom() +
         std::abs(localPlayerElevation) / p + kTrafficRadiusMargin;
}

void CameraControls::dragStart() {
  dragAccX_ = 0;
  dragAccY_ = 0;
}

// One call makes at most one step per axis, however long the move, and the excess over the
// threshold is dropped. Vertical drag picks a pitch by direction instead of toggling, so dragging
// on the same way has no further effect.
void CameraControls::dragMove(double dx, double dy) {
  dragAccX_ += dx;
  if (std::abs(dragAccX_) >= kDragYawPixels) {
    camera_.rotateCameraStep(dragAccX_ > 0 ? 1 : -1);
    dragAccX_ = 0;
  }
  dragAccY_ += dy;
  if (std::abs(dragAccY_) >= kDragPitchPixels) {
    camera_.setPitch(dragAccY_ > 0 ? kAngledPitch : kTopDownPitch);
    dragAccY_ = 0;
  }
}

void CameraControls::wheel(double deltaY, bool ctrl, bool shift) {
  // Ctrl wins over shift, and neither touches the sum kept for plain scrolling. Shift toggles on
  // every event, whatever its delta.
  if (ctrl) {
    if (deltaY < 0) camera_.zoomIn(kCtrlWheelZoomStep);
    if (deltaY > 0) camera_.zoomOut(kCtrlWheelZoomStep);
    return;
  }
  if (shift) {
    camera_.togglePitchMode();
    return;
  }
  const double now = clock_.nowMs();
  // A pause in scrolling starts a new gesture.
  if (lastWheelEventMs_ && now - *lastWheelEventMs_ > kWheelRestartMs) wheelAcc_ = 0;
  lastWheelEventMs_ = now;
  wheelAcc_ += deltaY;
  // Within 90 ms of the last step the sum keeps growing but no turn is made; a later event past
  // the gap makes one step and clears it all.
  const bool gapElapsed = !lastWheelStepMs_ || now - *lastWheelStepMs_ >= kWheelMinStepGapMs;
  if (std::abs(wheelAcc_) >= kWheelStepDelta && gapElapsed) {
    camera_.rotateCameraStep(wheelAcc_ > 0 ? 1 : -1);
    wheelAcc_ = 0;
    lastWheelStepMs_ = now;
  }
}

void CameraControls::pinchStart(double fingerDistance) {
  pinchStartZoom_ = camera_.userZoom();
  pinchStartDistance_ = fingerDistance;
}

// Scales from the zoom at the start of the pinch, so rounding does not build up between moves. The
// negated test also rejects a NaN start distance. The slack of 1e-9 lets a change of exactly one
// tenth pass despite floating-point error.
void CameraControls::pinchMove(double fingerDistance) {
  if (!(pinchStartDistance_ > 0) || !std::isfinite(fingerDistance)) return;
  const double wanted = clampUserZoom(pinchStartZoom_ * fingerDistance / pinchStartDistance_);
  if (std::abs(wanted - camera_.userZoom()) >= kPinchApplyDelta - 1e-9) {
    camera_.setUserZoom(roundTo(wanted, 0.1));
  }
}

std::optional<std::string> CameraControls::key(CameraKey key, bool repeat) {
  switch (key) {
    case CameraKey::BracketLeft:
    case CameraKey::PageDown:
    case CameraKey::Minus:
      if (repeat) return std::nullopt;
      camera_.setPitch(kAngledPitch);
      return kToastAngled;
    case CameraKey::BracketRight:
    case CameraKey::PageUp:
    case CameraKey::Plus:
    case CameraKey::Equal:
      if (repeat) return std::nullopt;
      camera_.setPitch(kTopDownPitch);
      return kToastTopDown;
    case CameraKey::V:
      if (repeat) return std::nullopt;
      return camera_.togglePitchMode() == kTopDownPitch ? kToastTopDown : kToastAngled;
    // Key repeat is not filtered here, so a held key resets again each time.
    case CameraKey::R:
      camera_.resetCamera();
      return kToastReset;
  }
  return std::nullopt;
}

// The same sum as Camera::trafficViewRadius, with its own copies of the 0.05 floor and the 120
// margin, so changing one does not change the other.
double viewRadius(const Camera& camera, double playerElevation) {
  const double pitch = std::max(0.05, camera.pitchScale());
  return std::hypot(camera.surfaceWidth() / 2.0, camera.surfaceHeight() / (2 * pitch)) /
             camera.zoom() +
         std::abs(playerElevation) / pitch + 120;
}

}  // namespace tw::render
