/*
 * Checks the projection, the camera's setters, surface sizing, following and the input gestures
 * against worked numbers. The projection tests build a ready camera through cameraAt and compare
 * both directions of the mapping, often over every combination of yaw and pitch. The setter tests
 * count listener calls as well as results, since a call for an unchanged value would cause
 * needless work. The gesture tests share a fixture whose clock moves only when told, which makes
 * the wheel timing exact.
 */
#include "game/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tw::render {
namespace {

// The closing beginFrame is required: until it runs, the projection still uses the 160, 120 centre
// set by the constructor instead of 640, 360. At this window size the pixel scale is 1, so user
// zoom and effective zoom are equal.
Camera cameraAt(double yaw, double pitch, double userZoom, double camX = -300, double camY = 450) {
  Camera cam;
  cam.resize(1280, 720);
  cam.setViewAngle(yaw);
  cam.setPitch(pitch);
  cam.setUserZoom(userZoom);
  cam.jumpTo(camX, camY);
  cam.beginFrame();
  return cam;
}

struct ViewCase {
  double yaw, pitch, zoom;
};

// Eight yaws, two pitches and three zooms make 48 views, covering both ends of the zoom range.
std::vector<ViewCase> allViews() {
  std::vector<ViewCase> views;
  for (double yaw = 0; yaw < 360; yaw += 45)
    for (double pitch : {52.0, 90.0})
      for (double zoom : {2.5, 3.0, 5.0}) views.push_back({yaw, pitch, zoom});
  return views;
}

// Rotation keeps lengths, so the bound on the two screen axes also holds on the ground at any yaw.
// At zoom 3 and 52° it is the hypotenuse of 0.333 and 0.423, about 0.54 world pixels. The last
// point is the camera's own position.
TEST(CameraProjection, GroundPointRoundTripsWithinOnePixel) {
  const GroundPoint points[] = {{0, 0}, {-1234.5, 987.25}, {13.7, -4021.9}, {-300, 450}};
  for (const ViewCase& v : allViews()) {
    const Camera cam = cameraAt(v.yaw, v.pitch, v.zoom);
    const double k = cam.zoom();
    // Flooring to a pixel loses under one pixel on each screen axis.
    const double tolerance = std::hypot(1 / k, 1 / (k * cam.pitchScale()));
    for (const GroundPoint& p : points) {
      const ScreenPoint s = cam.worldToScreen(p.x, p.z);
      const GroundPoint back = cam.screenToWorld(s.sx, s.sy);
      EXPECT_LE(std::hypot(back.x - p.x, back.z - p.z), tolerance)
          << "yaw " << v.yaw << " pitch " << v.pitch << " zoom " << v.zoom << " at " << p.x << ","
          << p.z;
    }
  }
}

TEST(CameraProjection, PixelCentreMapsBackToItsPixel) {
  const double pixels[][2] = {{0, 0}, {640, 360}, {1279, 719}, {17, 703}, {1001, 3}};
  for (const ViewCase& v : allViews()) {
    const Camera cam = cameraAt(v.yaw, v.pitch, v.zoom);
    for (const auto& px : pixels) {
      // Aiming at the middle of the pixel leaves half a pixel of room on each side, so
      // floating-point error cannot make the floor choose a neighbour.
      const GroundPoint g = cam.screenToWorld(px[0] + 0.5, px[1] + 0.5);
      const ScreenPoint s = cam.worldToScreen(g.x, g.z);
      EXPECT_EQ(s.sx, px[0]) << "yaw " << v.yaw << " pitch " << v.pitch << " zoom " << v.zoom;
      EXPECT_EQ(s.sy, px[1]) << "yaw " << v.yaw << " pitch " << v.pitch << " zoom " << v.zoom;
    }
  }
}

// In the first case 640 + 10.1 * 3 is 670.3 and 360 + 20.1 * 3 is 420.3, floored to 670 and 420.
// Negative offsets floor downwards too: 640 - 30.3 is 609.7 and gives 609. The extra 0.1 keeps
// results off exact pixel borders, where rounding error could flip them.
TEST(CameraProjection, KnownPlacementsAndDepth) {
  struct Case {
    double yaw, pitch, x, z, sx, sy, rotY;
  };
  // Camera at the origin, user zoom 3, 1280 x 720 surface (centre 640, 360).
  const Case cases[] = {
      {0, 90, 10.1, 20.1, 670, 420, 20.1},  // south of the camera is lower on the screen
      {0, 90, -10.1, -20.1, 609, 299, -20.1},
      {90, 90, 10.1, 0.1, 640, 329, -10.1},    // a quarter turn brings east to the top
      {180, 90, 10.1, 20.1, 609, 299, -20.1},  // a half turn mirrors both axes
      {0, 52, 0, 20.1, 640, 407, 20.1},        // 360 + 20.1 * 3 * sin 52° = 407.5
  };
  for (const Case& c : cases) {
    const Camera cam = cameraAt(c.yaw, c.pitch, 3, 0, 0);
    const ScreenPoint s = cam.worldToScreen(c.x, c.z);
    EXPECT_EQ(s.sx, c.sx) << "yaw " << c.yaw;
    EXPECT_EQ(s.sy, c.sy) << "yaw " << c.yaw;
    EXPECT_NEAR(s.rotY, c.rotY, 1e-9) << "yaw " << c.yaw;
  }
}

TEST(CameraProjection, LayerLiftVanishesTopDownAndStandsAtTheAngle) {
  Camera angled = cameraAt(0, 52, 3);
  EXPECT_EQ(angled.layerLift(1), 2);    // 1.85 surface pixels per layer
  EXPECT_EQ(angled.layerLift(24), 44);  // a 24-layer character
  // A smaller sy is higher on the screen, so elevation must reduce it.
  EXPECT_LT(angled.worldToScreen(5, 5, 10).sy, angled.worldToScreen(5, 5, 0).sy);

  Camera topDown = cameraAt(0, 90, 5);
  // Exact zero is expected even for 200 layers, which holds only because the top-down offset
  // factor is set to 0 rather than computed from the cosine.
  for (int layer : {1, 24, 200}) EXPECT_EQ(topDown.layerLift(layer), 0) << layer;
  EXPECT_EQ(topDown.worldToScreen(5, 5, 10).sy, topDown.worldToScreen(5, 5, 0).sy);
}

TEST(CameraProjection, ShakeMovesTheDrawingButNotTheAim) {
  Camera cam = cameraAt(45, 52, 3);
  const ScreenPoint still = cam.worldToScreen(-77.5, 31.25);
  // Replaces the unshaken frame made by cameraAt; yaw, zoom and position stay as they were.
  cam.beginFrame(2, -3);
  const ScreenPoint shaken = cam.worldToScreen(-77.5, 31.25);
  EXPECT_EQ(shaken.sx, still.sx + 2);
  EXPECT_EQ(shaken.sy, still.sy - 3);
  const GroundPoint a = cam.screenToWorld(still.sx, still.sy);
  // A fresh camera without shake gives the reference aim, and exact equality shows that shake
  // takes no part in screenToWorld.
  const GroundPoint b = cameraAt(45, 52, 3).screenToWorld(still.sx, still.sy);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(cam.renderContext().centerX, cam.cx());
  // The centre row 360 moved by the shake of -3.
  EXPECT_EQ(cam.renderContext().cy, 357);
}

// From above, the half diagonal of 734.3 over zoom 3 is 244.8, which rounds up to 245: adding 600
// gives 845 and adding 350 gives 595. Traffic is not rounded up: 244.77 + 6 + 120 is 370.77. At
// 52° the terrain radius divides the whole diagonal by the pitch scale, giving 311 + 350.
TEST(CameraProjection, VisibleRadii) {
  struct Case {
    double pitch;
    bool mobile;
    double entity, terrain, traffic;
  };
  // 1280 x 720 surface at user zoom 3; the local player stands 6 layers down.
  const Case cases[] = {
      {90, false, 845, 595, 370.767463},
      {52, false, 863, 661, 389.722818},
      {52, true, 663, 661, 389.722818},
  };
  for (const Case& c : cases) {
    Camera cam;
    // The mobile flag comes with a device ratio of 1, so the surface stays 1280 x 720 and only the
    // entity margin drops, from 600 to 400.
    cam.resize(1280, 720, c.mobile);
    cam.setPitch(c.pitch);
    cam.beginFrame();
    EXPECT_EQ(cam.entityCandidateRadius(), c.entity) << c.pitch << " mobile " << c.mobile;
    EXPECT_EQ(cam.terrainCopyRadius(), c.terrain) << c.pitch;
    EXPECT_NEAR(cam.trafficViewRadius(-6), c.traffic, 1e-6) << c.pitch;
  }
}

// 22.5 is exactly half a step and goes up to 45. 337.6 rounds to eight steps, or 360, which wraps
// to 0. -1 rounds to zero steps.
TEST(CameraViewAngle, SnapsToFortyFiveAndWraps) {
  const double cases[][2] = {{-45, 315}, {100, 90}, {22.5, 45}, {360, 0},
                             {765, 45},  {-360, 0}, {-1, 0},    {337.6, 0}};
  for (const auto& c : cases) {
    Camera cam;
    EXPECT_EQ(cam.setViewAngle(c[0]), c[1]) << c[0];
    EXPECT_EQ(cam.viewAngle(), c[1]) << c[0];
  }
}

TEST(CameraViewAngle, StepsWrapAroundBothWays) {
  Camera cam;
  std::vector<double> heard;
  cam.onViewAngleChange = [&](double yaw) { heard.push_back(yaw); };
  EXPECT_EQ(cam.rotateCameraStep(-1), 315);
  EXPECT_EQ(cam.rotateCameraStep(+1), 0);
  for (int i = 0; i < 8; ++i) cam.rotateCameraStep(+1);
  EXPECT_EQ(cam.viewAngle(), 0);
  // One step back, one forward and a full turn of eight make ten changes, each heard once.
  EXPECT_EQ(heard.size(), 10u);
  EXPECT_EQ(heard.front(), 315);
}

TEST(CameraPitch, ThresholdListenerAndBakedImages) {
  Camera cam;
  int pitchCalls = 0, staleCalls = 0;
  cam.onPitchChange = [&](double) { ++pitchCalls; };
  cam.onBakedImagesStale = [&] { ++staleCalls; };
  EXPECT_EQ(cam.setPitch(70), 52);
  EXPECT_EQ(pitchCalls, 0);  // repeating the current pitch changes nothing
  EXPECT_EQ(staleCalls, 0);
  EXPECT_EQ(cam.setPitch(71), 90);
  EXPECT_EQ(pitchCalls, 1);
  EXPECT_EQ(staleCalls, 1);
  EXPECT_EQ(cam.togglePitchMode(), 52);
  EXPECT_EQ(cam.togglePitchMode(), 90);
  // The change to 90 and the two toggles make three calls; the request for 70 resolved to the
  // current 52 and made none.
  EXPECT_EQ(pitchCalls, 3);
  EXPECT_DOUBLE_EQ(cam.pitchScale(), 1.0);
  cam.setViewAngle(90);
  EXPECT_EQ(staleCalls, 3);  // a yaw change keeps the baked images
}

TEST(CameraZoom, ClampsAndRounds) {
  const double cases[][2] = {{1.0, 2.5}, {9.0, 5.0}, {3.456, 3.46}, {2.499, 2.5}, {4.2, 4.2}};
  for (const auto& c : cases) {
    Camera cam;
    EXPECT_DOUBLE_EQ(cam.setUserZoom(c[0]), c[1]) << c[0];
  }
  Camera cam;
  // A refused NaN returns the zoom in force, here the default of 3.
  EXPECT_DOUBLE_EQ(cam.setUserZoom(NAN), 3.0);
  EXPECT_DOUBLE_EQ(cam.zoomIn(), 3.4);
  // Ten more steps of 0.4 would reach 7.4, so the upper limit must stop them.
  for (int i = 0; i < 10; ++i) cam.zoomIn();
  EXPECT_DOUBLE_EQ(cam.userZoom(), 5.0);
}

TEST(CameraZoom, EffectiveZoomFollowsPixelScale) {
  Camera cam;
  cam.resize(1280, 720);
  cam.setRenderScale(0.5);
  EXPECT_DOUBLE_EQ(cam.pixelScale(), 0.5);
  EXPECT_DOUBLE_EQ(cam.zoom(), 1.5);
  // An effective zoom of 2 at pixel scale 0.5 needs a user zoom of 4, which is inside the limits
  // and so is not clamped.
  cam.setZoom(2.0);
  EXPECT_DOUBLE_EQ(cam.userZoom(), 4.0);
}

TEST(CameraReset, RestoresDefaultsAndCallsListenersOnceMore) {
  Camera cam;
  cam.setViewAngle(135);
  cam.setPitch(90);
  cam.setUserZoom(4.5);
  int pitchCalls = 0, zoomCalls = 0;
  // Each listener counts only calls that carry the default value, so the totals check the argument
  // as well as the call.
  cam.onPitchChange = [&](double p) { pitchCalls += p == 52; };
  cam.onZoomChange = [&](double z) { zoomCalls += z == 3; };
  cam.resetCamera();
  EXPECT_EQ(cam.viewAngle(), 0);
  EXPECT_EQ(cam.pitchDeg(), 52);
  EXPECT_EQ(cam.userZoom(), 3);
  EXPECT_DOUBLE_EQ(cam.pitchScale(), std::sin(52 * std::numbers::pi / 180));
  // Nothing is left to change here, yet pitch and zoom are reported again, which brings both
  // counts to 2.
  cam.resetCamera();
  EXPECT_EQ(pitchCalls, 2);
  EXPECT_EQ(zoomCalls, 2);
}

// With ratio 3 and scale 1 the phone surface uses 1.5, so 390 x 844 becomes 585 x 1266. With scale
// 0.5 it uses 0.75: the width of 292.5 is raised to 320 while the height is 633. The pixel scale
// is expected from the final width, so it includes that raise.
TEST(CameraSurface, RenderScaleClampAndSurfaceSize) {
  struct Case {
    int w, h;
    double scale;
    bool mobile;
    double dpr;
    int sw, sh;
  };
  const Case cases[] = {
      {1280, 720, 1.0, false, 1, 1280, 720},
      {1280, 720, 0.5, false, 2, 640, 360},  // the ratio only matters on phones
      {400, 300, 0.25, false, 1, 320, 240},  // never below 320 x 240
      {390, 844, 1.0, true, 3, 585, 1266},   // 2 physical pixels per surface pixel
      {390, 844, 0.5, true, 3, 320, 633},  // 4 physical pixels per surface pixel, 320 wide at least
  };
  for (const Case& c : cases) {
    const SurfaceSize s = surfaceSizeFor(c.w, c.h, c.scale, c.mobile, c.dpr);
    EXPECT_EQ(s.width, c.sw) << c.w << "x" << c.h << " @" << c.scale;
    EXPECT_EQ(s.height, c.sh) << c.w << "x" << c.h << " @" << c.scale;
    EXPECT_DOUBLE_EQ(s.pixelScale, static_cast<double>(c.sw) / c.w);
  }

  const double scales[][2] = {{0.1, 0.25}, {2.0, 1.0}, {0.75, 0.75}, {-1, 0.25}};
  for (const auto& c : scales) {
    Camera cam;
    EXPECT_EQ(cam.setRenderScale(c[0]), c[1]) << c[0];
  }
}

TEST(CameraSurface, PixelScaleChangeEmptiesBakedImagesAndUiSizeIsInWindowPixels) {
  Camera cam;
  int stale = 0;
  cam.onBakedImagesStale = [&] { ++stale; };
  cam.resize(1280, 720);
  // The first resize gives 1280 / 1280, equal to the starting pixel scale of 1, so no image goes
  // stale.
  EXPECT_EQ(stale, 0);
  cam.setRenderScale(0.75);
  EXPECT_EQ(stale, 1);
  EXPECT_EQ(cam.surfaceWidth(), 960);
  EXPECT_DOUBLE_EQ(cam.screenUIWidth(), 1280);
  EXPECT_DOUBLE_EQ(cam.screenUIHeight(), 720);
  EXPECT_DOUBLE_EQ(cam.surfaceFontPx(13), 9.8);  // 9.75 rounded to one decimal
  // 1281 * 0.75 is 960.75 and rounds to 961, so the pixel scale becomes about 0.7502.
  cam.resize(1281, 720);                         // 961 / 1281 is within 0.001 of 0.75
  EXPECT_EQ(stale, 1);
}

TEST(CameraFollow, OnFootSitsOnTheTargetInAVehicleItTrails) {
  FakeClock clock;
  Camera cam;
  double last = clock.nowMs();
  auto frame = [&](FollowTarget target) {
    clock.advance(16);
    cam.updateCamera((clock.nowMs() - last) / 1000.0, target);
    last = clock.nowMs();
  };

  frame({123.4, -56.7, false});
  EXPECT_EQ(cam.camX(), 123.4);
  EXPECT_EQ(cam.camY(), -56.7);

  frame({223.4, -56.7, true});
  EXPECT_NEAR(cam.camX(), 123.4 + 100 * 0.16, 1e-9);  // f = 0.016 s * 10
  // Each frame leaves 84% of the gap. After 19 frames, counting the one above, about 3.6 of the
  // 100 pixels remain, which is under the 5 allowed.
  for (int i = 0; i < 18; ++i) frame({223.4, -56.7, true});
  EXPECT_GT(cam.camX(), 223.4 - 5);  // caught up within 0.3 s
  EXPECT_LE(cam.camX(), 223.4);      // and never overshot

  // 0.5 s * 10 is 5, capped at a fraction of 1.
  cam.updateCamera(0.5, FollowTarget{0, 0, true});  // a long frame lands on the target
  EXPECT_EQ(cam.camX(), 0);
  EXPECT_EQ(cam.camY(), 0);
}

// controls keeps references to the clock and camera, so both must be declared before it: members
// are built in order and destroyed in reverse.
struct ControlsFixture : ::testing::Test {
  FakeClock clock{1000};
  Camera cam;
  CameraControls controls{cam, clock};
};

// Every delta of 120 passes the threshold of 30 alone, so only the 90 ms gap limits the turning.
// With events 20 ms apart, the first one past the gap comes 100 ms after each step, and five steps
// of 45° make 225.
TEST_F(ControlsFixture, FastWheelFlickTurnsOncePerNinetyMs) {
  int steps = 0;
  cam.onViewAngleChange = [&](double) { ++steps; };
  for (int t = 0; t <= 400; t += 20) {
    controls.wheel(120, false, false);
    clock.advance(20);
  }
  // Steps at 0, 100, 200, 300 and 400 ms out of 21 events.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(cam.viewAngle(), 225);
}

// The first two events sum to -20. The 300 ms wait exceeds 220 and clears them, or the third event
// would already reach -30 and turn the view. Three more events within 50 ms of each other are then
// needed.
TEST_F(ControlsFixture, SmallWheelDeltasAccumulateUntilAPause) {
  controls.wheel(-10, false, false);
  clock.advance(50);
  controls.wheel(-10, false, false);
  clock.advance(300);  // the pause restarts the sum
  controls.wheel(-10, false, false);
  clock.advance(50);
  controls.wheel(-10, false, false);
  EXPECT_EQ(cam.viewAngle(), 0);
  clock.advance(50);
  controls.wheel(-10, false, false);
  EXPECT_EQ(cam.viewAngle(), 315);  // scrolling up turns -45
}

// Zoom goes from 3 to 3.2 and then down by two steps of 0.2 to 2.8; the size of the delta does not
// matter, only its sign. The shift event's 5 is far below the turning threshold and still toggles
// the pitch.
TEST_F(ControlsFixture, ModifiedWheelZoomsOrTogglesPitch) {
  controls.wheel(-100, true, false);
  EXPECT_DOUBLE_EQ(cam.userZoom(), 3.2);
  controls.wheel(100, true, false);
  controls.wheel(100, true, false);
  EXPECT_DOUBLE_EQ(cam.userZoom(), 2.8);
  controls.wheel(5, false, true);
  EXPECT_EQ(cam.pitchDeg(), 90);
  EXPECT_EQ(cam.viewAngle(), 0);
}

// 20 + 20 passes 35 and turns once, and the 5 left over is discarded. So -34 is not enough, and
// the next -2 makes -36 and turns back. On the other axis -59 and -1 add up to the 60 that selects
// top-down.
TEST_F(ControlsFixture, DragTurnsEvery35PixelsAndTiltsEvery60) {
  controls.dragStart();
  controls.dragMove(20, 0);
  EXPECT_EQ(cam.viewAngle(), 0);
  controls.dragMove(20, 0);
  EXPECT_EQ(cam.viewAngle(), 45);
  controls.dragMove(-34, 0);
  EXPECT_EQ(cam.viewAngle(), 45);  // the accumulator restarted after the step
  controls.dragMove(-2, -59);
  EXPECT_EQ(cam.viewAngle(), 0);
  EXPECT_EQ(cam.pitchDeg(), 52);
  controls.dragMove(0, -1);
  EXPECT_EQ(cam.pitchDeg(), 90);
  controls.dragMove(0, 60);
  EXPECT_EQ(cam.pitchDeg(), 52);
}

// From zoom 3 and distance 100, 102 asks for 3.06, a change too small to apply, and 110 gives 3.3.
// A distance of 1000 asks for 30 and is held at 5; 10 and 0 are held at 2.5.
TEST_F(ControlsFixture, PinchScalesFromItsStartAndIgnoresSmallChanges) {
  const double cases[][2] = {{102, 3.0}, {110, 3.3}, {1000, 5.0}, {10, 2.5}, {0, 2.5}};
  for (const auto& c : cases) {
    cam.setUserZoom(3);
    controls.pinchStart(100);
    controls.pinchMove(c[0]);
    EXPECT_DOUBLE_EQ(cam.userZoom(), c[1]) << c[0];
  }
  cam.setUserZoom(3);
  controls.pinchStart(0);  // a degenerate start does not divide by zero
  controls.pinchMove(50);
  EXPECT_DOUBLE_EQ(cam.userZoom(), 3.0);
}

// The cases run in order on one camera, and the V entries depend on it: Plus leaves 90, so V goes
// to 52 and the next V back to 90.
TEST_F(ControlsFixture, KeysSetPitchWithTheirToasts) {
  struct Case {
    CameraKey key;
    double pitch;
    const char* toast;
  };
  const Case cases[] = {
      {CameraKey::BracketRight, 90, "Câmera: 90° (2D Top-Down)"},
      {CameraKey::BracketLeft, 52, "Câmera: 52° (2.5D Isométrico)"},
      {CameraKey::PageUp, 90, "Câmera: 90° (2D Top-Down)"},
      {CameraKey::PageDown, 52, "Câmera: 52° (2.5D Isométrico)"},
      {CameraKey::Equal, 90, "Câmera: 90° (2D Top-Down)"},
      {CameraKey::Minus, 52, "Câmera: 52° (2.5D Isométrico)"},
      {CameraKey::Plus, 90, "Câmera: 90° (2D Top-Down)"},
      {CameraKey::V, 52, "Câmera: 52° (2.5D Isométrico)"},
      {CameraKey::V, 90, "Câmera: 90° (2D Top-Down)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(controls.key(c.key, false), c.toast);
    EXPECT_EQ(cam.pitchDeg(), c.pitch);
  }
  // A repeat gives no toast and leaves the pitch alone, so holding the key does not flicker
  // between views.
  EXPECT_EQ(controls.key(CameraKey::V, true), std::nullopt);
  EXPECT_EQ(cam.pitchDeg(), 90);

  cam.setViewAngle(180);
  EXPECT_EQ(controls.key(CameraKey::R, false),
            "Câmera restaurada para padrão (52° 2.5D, 0° Norte)");
  EXPECT_EQ(cam.viewAngle(), 0);
  EXPECT_EQ(cam.pitchDeg(), 52);
}

// What the city server is told the view covers: the 1280 x 720 view at user zoom 1 from above
// reaches its corners (734 px) and a 120 px margin; the angled view stretches the height by the
// pitch, and the player's height over the ground adds to it.
TEST(CameraViewRadius, CoversTheCornersOfTheView) {
  Camera cam;
  cam.resize(1280, 720);
  cam.setUserZoom(1);
  cam.setPitch(90);
  // setUserZoom raises the requested 1 to the minimum of 2.5, so the expected radii divide by the
  // zoom the camera reports.
  const double scale = cam.zoom();
  const double corner = std::hypot(640.0, 360.0);
  EXPECT_NEAR(viewRadius(cam, 0), corner * cam.surfaceWidth() / 1280 / scale + 120, 1e-9);
  // From above the height counts one for one and by its absolute value, so -30 adds 30.
  EXPECT_NEAR(viewRadius(cam, -30) - viewRadius(cam, 0), 30, 1e-9);

  cam.setPitch(52);
  const double pitch = std::sin(52 * std::numbers::pi / 180);
  const double stretched = std::hypot(640.0, 360.0 / pitch) * cam.surfaceWidth() / 1280 / scale;
  EXPECT_NEAR(viewRadius(cam, 0), stretched + 120, 1e-9);
  // At 52° the height is divided by the pitch scale as well, so 40 adds about 50.8.
  EXPECT_NEAR(viewRadius(cam, 40) - viewRadius(cam, 0), 40 / pitch, 1e-9);
}

}  // namespace
}  // namespace tw::render
