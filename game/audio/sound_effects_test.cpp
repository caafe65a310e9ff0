// The effect catalogue: each recipe's nodes, connections and parameter events, and that every
// recipe releases all it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/audio/audio_context.h"
#include "game/audio/sound_test_util.h"

namespace tw::audio {
namespace {

using testing::RecordedAudio;

// One entry of the catalogue, run through each of the three CatalogueTest bodies. The expected
// list is a lower bound, not a full transcript: a recipe may record lines that appear in neither
// list and still pass, which is why TrainHornShort names only the three events that its shorter
// duration decides. Comparison is by exact text, so a changed digit in a time, level or sample
// count counts as a different line. Because absent has a default, an entry can leave it out.
struct Recipe {
  // Becomes the last part of the gtest test name, so it has to be unique in the catalogue and hold
  // only letters, digits and underscores. Two entries may play the same method with different
  // arguments, as BallKick and BallKickPower do, and the name is then what tells them apart in the
  // output.
  const char* name;
  // Goes through AudioSystem's public play methods instead of calling the fx functions directly,
  // so the arguments and defaults the system passes on are covered too. It is called once per test
  // with a newly built system, so it must not rely on an earlier call having been made.
  std::function<void(AudioSystem&)> play;
  // Lines (without node ids) the recipe must record, each as many times as listed.
  std::vector<std::string> expected;
  // Lines it must not record.
  std::vector<std::string> absent = {};
};

// Source and listener share one point, so the distance is 0, inside the 50 px of full gain, and
// the screen offset is 0 as well. By the header's rules that means gain 1 and pan 0: an entry can
// pass a position without distance changing the level or moving the sound to one side.
const SoundPosition kAtListener{0, 0, 0, 0, 0};
// The source lies 2000 px along x from the listener, well past getSpatialParams' default limit of
// 480. It therefore suits only an effect that is given a longer reach, as in ThunderFar, where the
// sound has to be recorded at its minimum channel gain instead of being dropped as inaudible.
const SoundPosition kFar{2000, 0, 0, 0, 0};

// The table is built on the first call and lives until the program ends, so it is ready whenever
// gtest asks for the parameters, whatever order the file's other statics are set up in. The
// lambdas capture nothing; they read the two positions above when they are played.
const std::vector<Recipe>& catalogue() {
  // Times follow @ in seconds, and noise lengths are samples at 48000 per second: Footstep's 0.035
  // s gives 1680. Repeated parts follow a progression that has to be worked out again if a base
  // value changes. In BlowOffValve the four bursts start 0.042 s apart from 0.08, drop 180 Hz each
  // from 1800, and keep 0.68 of the previous level: 0.22, 0.1496, 0.101728, 0.06917504. The last
  // starts at 0.206 and lasts 1824 samples, or 0.038 s, hence its ramp end at 0.244.
  static const std::vector<Recipe> recipes = {
      {"UIClick",
       [](AudioSystem& a) { a.playUIClick(); },
       {"oscillator sine", "frequency setValueAtTime 880 @0", "gain setValueAtTime 0.08 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.05", "start @0 offset 0", "stop @0.05",
        "connect -> master"}},
      {"Footstep",
       [](AudioSystem& a) { a.playFootstep(); },
       {"bufferSource 1680 samples", "biquad bandpass", "frequency setValueAtTime 980 @0",
        "Q setValueAtTime 3 @0", "gain setValueAtTime 0.09 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.035", "stop @0.035", "connect -> master"}},
      {"CarriageBell",
       [](AudioSystem& a) { a.playCarriageBell(); },
       {"frequency setValueAtTime 1760 @0", "frequency setValueAtTime 2093 @0.11",
        "frequency setValueAtTime 4840 @0", "frequency setValueAtTime 5755.75 @0.11",
        "gain setValueAtTime 0.08 @0", "gain exponentialRampToValueAtTime 0.0001 @0.35",
        "gain setValueAtTime 0.02 @0.11", "gain exponentialRampToValueAtTime 0.0001 @0.29",
        "stop @0.36", "stop @0.36", "stop @0.47", "stop @0.47", "connect -> master",
        "connect -> master"}},
      {"BushRustle",
       [](AudioSystem& a) { a.playBushRustle(); },
       {"bufferSource 10560 samples", "frequency setValueAtTime 1450 @0",
        "frequency exponentialRampToValueAtTime 550 @0.22", "Q setValueAtTime 2.2 @0",
        "gain setValueAtTime 0.28 @0", "gain exponentialRampToValueAtTime 0.001 @0.22",
        "oscillator triangle", "frequency setValueAtTime 95 @0",
        "frequency exponentialRampToValueAtTime 32 @0.12", "gain setValueAtTime 0.182 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.12", "pan setValueAtTime 0 @0"}},
      {"BlowOffValve",
       [](AudioSystem& a) { a.playBlowOffValve(); },
       {"bufferSource 7680 samples",
        "frequency setValueAtTime 3400 @0",
        "frequency exponentialRampToValueAtTime 1100 @0.16",
        "Q setValueAtTime 4 @0",
        "gain setValueAtTime 0.24 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.16",
        "bufferSource 1824 samples",
        "bufferSource 1824 samples",
        "bufferSource 1824 samples",
        "bufferSource 1824 samples",
        "frequency setValueAtTime 1800 @0.08",
        "frequency setValueAtTime 1620 @0.122",
        "frequency setValueAtTime 1440 @0.164",
        "frequency setValueAtTime 1260 @0.206",
        "Q setValueAtTime 6 @0.08",
        "gain setValueAtTime 0.22 @0.08",
        "gain setValueAtTime 0.1496 @0.122",
        "gain setValueAtTime 0.101728 @0.164",
        "gain setValueAtTime 0.06917504 @0.206",
        "gain exponentialRampToValueAtTime 0.001 @0.244",
        "start @0.206 offset 0"}},
      {"NitroBoost",
       [](AudioSystem& a) { a.playNitroBoost(); },
       {"oscillator sawtooth", "frequency setValueAtTime 85 @0",
        "frequency exponentialRampToValueAtTime 42 @0.65", "biquad lowpass",
        "frequency setValueAtTime 140 @0", "gain setValueAtTime 0.22 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.65", "bufferSource 31200 samples",
        "frequency setValueAtTime 2600 @0", "Q setValueAtTime 2.5 @0",
        "gain setValueAtTime 0.18 @0"}},
      {"GaragePneumatic",
       [](AudioSystem& a) { a.playGaragePneumatic(); },
       {"bufferSource 1152 samples", "bufferSource 1152 samples", "bufferSource 1152 samples",
        "frequency setValueAtTime 1400 @0", "frequency setValueAtTime 1520 @0.038",
        "frequency setValueAtTime 1640 @0.076", "Q setValueAtTime 5 @0",
        "gain setValueAtTime 0.14 @0.076", "gain exponentialRampToValueAtTime 0.001 @0.1"}},
      {"CashRegister",
       [](AudioSystem& a) { a.playCashRegister(); },
       {"frequency setValueAtTime 1318 @0", "gain setValueAtTime 0.16 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.28", "frequency setValueAtTime 1975 @0.07",
        "gain setValueAtTime 0.2 @0.07", "gain exponentialRampToValueAtTime 0.0001 @0.45",
        "frequency setValueAtTime 2637 @0.14", "gain setValueAtTime 0.14 @0.14",
        "gain exponentialRampToValueAtTime 0.0001 @0.59", "biquad highpass",
        "frequency setValueAtTime 2400 @0", "gain setValueAtTime 0.12 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.04", "bufferSource 1920 samples"}},
      {"BallKickPower",
       [](AudioSystem& a) { a.playBallKick(true); },
       {"frequency setValueAtTime 240 @0", "frequency exponentialRampToValueAtTime 45 @0.12",
        "gain setValueAtTime 0.32 @0", "gain exponentialRampToValueAtTime 0.001 @0.12",
        "stop @0.12"}},
      {"BallKick",
       [](AudioSystem& a) { a.playBallKick(); },
       {"frequency setValueAtTime 180 @0", "frequency exponentialRampToValueAtTime 45 @0.08",
        "gain setValueAtTime 0.22 @0", "gain exponentialRampToValueAtTime 0.001 @0.08",
        "stop @0.08"}},
      {"Whistle",
       [](AudioSystem& a) { a.playWhistle(); },
       {"frequency setValueAtTime 2450 @0", "frequency setValueAtTime 2580 @0",
        "frequency setValueAtTime 2450 @0.22", "frequency setValueAtTime 2580 @0.44",
        "gain setValueAtTime 0.18 @0.22", "gain exponentialRampToValueAtTime 0.001 @0.14",
        "gain exponentialRampToValueAtTime 0.001 @0.36",
        "gain exponentialRampToValueAtTime 0.001 @0.86", "stop @0.86", "stop @0.86"}},
      {"Doorbell",
       [](AudioSystem& a) { a.playDoorbell(); },
       {"frequency setValueAtTime 1046 @0", "gain setValueAtTime 0.18 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.45", "frequency setValueAtTime 784 @0.22",
        "gain setValueAtTime 0.16 @0.22", "gain exponentialRampToValueAtTime 0.0001 @0.87",
        "stop @0.87"}},
      {"MolotovThrow",
       [](AudioSystem& a) { a.playMolotovThrow(); },
       {"bufferSource 13440 samples", "frequency setValueAtTime 320 @0",
        "frequency exponentialRampToValueAtTime 1100 @0.14",
        "frequency exponentialRampToValueAtTime 260 @0.28", "Q setValueAtTime 2.2 @0",
        "gain setValueAtTime 0.001 @0", "gain linearRampToValueAtTime 0.11 @0.084",
        "gain exponentialRampToValueAtTime 0.001 @0.28"}},
      {"MolotovExplosion",
       [](AudioSystem& a) { a.playMolotovExplosion(); },
       {"bufferSource 16800 samples", "biquad highpass", "frequency setValueAtTime 3200 @0",
        "gain setValueAtTime 0.14 @0", "gain exponentialRampToValueAtTime 0.001 @0.35",
        "oscillator triangle", "frequency setValueAtTime 140 @0",
        "frequency exponentialRampToValueAtTime 32 @0.85", "gain setValueAtTime 0.21 @0",
        "bufferSource 31200 samples", "frequency setValueAtTime 650 @0",
        "frequency exponentialRampToValueAtTime 180 @0.65", "gain setValueAtTime 0.175 @0"}},
      {"PickupChime",
       [](AudioSystem& a) { a.playPickupChime(); },
       {"frequency setValueAtTime 659.25 @0", "frequency setValueAtTime 830.61 @0.07",
        "frequency setValueAtTime 987.77 @0.14", "gain setValueAtTime 0.1 @0.07",
        "gain exponentialRampToValueAtTime 0.001 @0.44", "stop @0.46"}},
      {"PlayerHurt",
       [](AudioSystem& a) { a.playPlayerHurt(); },
       {"oscillator sawtooth", "frequency setValueAtTime 110 @0",
        "frequency exponentialRampToValueAtTime 45 @0.12", "gain setValueAtTime 0.125 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.14", "stop @0.15"}},
      {"FireSizzle",
       [](AudioSystem& a) { a.playFireSizzle(); },
       {"bufferSource 14400 samples", "frequency setValueAtTime 1800 @0",
        "frequency exponentialRampToValueAtTime 900 @0.3", "Q setValueAtTime 3 @0",
        "gain setValueAtTime 0.09 @0", "gain exponentialRampToValueAtTime 0.001 @0.3"}},
      {"Tick",
       [](AudioSystem& a) { a.playTick(); },
       {"frequency setValueAtTime 800 @0", "frequency exponentialRampToValueAtTime 400 @0.03",
        "gain setValueAtTime 0.05 @0", "gain exponentialRampToValueAtTime 0.001 @0.03",
        "stop @0.035"}},
      {"DryFire",
       [](AudioSystem& a) { a.playDryFire(); },
       {"oscillator triangle", "frequency setValueAtTime 300 @0",
        "frequency exponentialRampToValueAtTime 120 @0.05", "gain setValueAtTime 0.075 @0",
        "stop @0.06"}},
      {"TankCannonShot",
       [](AudioSystem& a) { a.playTankCannonShot(); },
       {"frequency setValueAtTime 110 @0", "frequency exponentialRampToValueAtTime 24 @0.55",
        "gain setValueAtTime 0.35 @0", "gain exponentialRampToValueAtTime 0.001 @0.65",
        "bufferSource 13440 samples", "frequency setValueAtTime 2800 @0",
        "frequency exponentialRampToValueAtTime 400 @0.28", "gain setValueAtTime 0.275 @0",
        "frequency setValueAtTime 220 @0.05", "frequency exponentialRampToValueAtTime 65 @0.45",
        "gain setValueAtTime 0.1 @0.05", "gain exponentialRampToValueAtTime 0.001 @0.45"}},
      {"TankShellExplosion",
       [](AudioSystem& a) { a.playTankShellExplosion(); },
       {"frequency setValueAtTime 130 @0", "frequency exponentialRampToValueAtTime 28 @0.75",
        "gain setValueAtTime 0.325 @0", "gain exponentialRampToValueAtTime 0.001 @0.85",
        "bufferSource 26400 samples", "frequency setValueAtTime 850 @0", "Q setValueAtTime 1.2 @0",
        "gain setValueAtTime 0.2 @0", "gain exponentialRampToValueAtTime 0.001 @0.55"}},
      {"TankReloadReady",
       [](AudioSystem& a) { a.playTankReloadReady(); },
       {"oscillator sawtooth", "frequency setValueAtTime 480 @0",
        "frequency exponentialRampToValueAtTime 140 @0.08", "frequency setValueAtTime 650 @0",
        "gain setValueAtTime 0.125 @0", "gain exponentialRampToValueAtTime 0.001 @0.09",
        "frequency setValueAtTime 880 @0.07", "frequency exponentialRampToValueAtTime 320 @0.14",
        "gain setValueAtTime 0.1 @0.07", "gain exponentialRampToValueAtTime 0.001 @0.15"}},
      {"ParachuteDeploy",
       [](AudioSystem& a) { a.playParachuteDeploy(); },
       {"bufferSource 20160 samples", "frequency setValueAtTime 260 @0",
        "frequency exponentialRampToValueAtTime 1600 @0.1",
        "frequency exponentialRampToValueAtTime 280 @0.42", "gain setValueAtTime 0.01 @0",
        "gain linearRampToValueAtTime 0.175 @0.07", "gain exponentialRampToValueAtTime 0.001 @0.42",
        "frequency setValueAtTime 280 @0.06", "frequency exponentialRampToValueAtTime 80 @0.17",
        "gain setValueAtTime 0.15 @0.06", "gain exponentialRampToValueAtTime 0.001 @0.18"}},
      {"FuelNozzleClick",
       [](AudioSystem& a) { a.playFuelNozzleClick(); },
       {"frequency setValueAtTime 1850 @0", "frequency exponentialRampToValueAtTime 360 @0.035",
        "biquad highpass", "frequency setValueAtTime 600 @0", "gain setValueAtTime 0.175 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.04", "frequency setValueAtTime 155 @0.015",
        "frequency exponentialRampToValueAtTime 45 @0.12", "gain setValueAtTime 0.2 @0.015",
        "gain exponentialRampToValueAtTime 0.0001 @0.13", "stop @0.14", "stop @0.14"}},
      {"TrainHorn",
       [](AudioSystem& a) { a.playTrainHorn(); },
       {"oscillator sawtooth", "oscillator sawtooth", "oscillator sawtooth", "oscillator sawtooth",
        "frequency setValueAtTime 313 @0", "frequency setValueAtTime 366.5 @0",
        "frequency setValueAtTime 420 @0", "frequency setValueAtTime 547.5 @0",
        "frequency setValueAtTime 1150 @0", "Q setValueAtTime 1.8 @0",
        "gain setValueAtTime 0.0001 @0", "gain linearRampToValueAtTime 0.24 @0.04",
        "gain setValueAtTime 0.24 @1.45", "gain exponentialRampToValueAtTime 0.0001 @1.6",
        "stop @1.7", "stop @1.7", "stop @1.7", "stop @1.7", "connect -> master"}},
      {"TrainHornShort",
       [](AudioSystem& a) { a.playTrainHorn(0.3); },
       {"gain setValueAtTime 0.24 @0.2", "gain exponentialRampToValueAtTime 0.0001 @0.3",
        "stop @0.4"}},
      {"BarrierBeepOpen",
       [](AudioSystem& a) { a.playBarrierBeep(true); },
       {"oscillator sine", "oscillator triangle", "frequency setValueAtTime 660 @0",
        "frequency setValueAtTime 1040 @0.12", "frequency setValueAtTime 1320 @0.12",
        "start @0.08 offset 0", "gain setValueAtTime 0.09 @0",
        "gain exponentialRampToValueAtTime 0.001 @0.28", "stop @0.28", "stop @0.28"}},
      {"BarrierBeepClosed",
       [](AudioSystem& a) { a.playBarrierBeep(false); },
       {"frequency setValueAtTime 880 @0", "frequency setValueAtTime 520 @0.12",
        "frequency setValueAtTime 660 @0.12", "start @0.08 offset 0"}},
      {"Splash",
       [](AudioSystem& a) { a.playSplash(); },
       {"bufferSource 27840 samples", "frequency setValueAtTime 650 @0",
        "frequency linearRampToValueAtTime 1400 @0.06",
        "frequency exponentialRampToValueAtTime 280 @0.58",
        "gain linearRampToValueAtTime 0.21 @0.035", "gain exponentialRampToValueAtTime 0.001 @0.58",
        "bufferSource 18240 samples", "frequency setValueAtTime 1600 @0",
        "frequency exponentialRampToValueAtTime 850 @0.38", "Q setValueAtTime 2 @0",
        "gain linearRampToValueAtTime 0.09 @0.025", "frequency setValueAtTime 95 @0",
        "frequency exponentialRampToValueAtTime 45 @0.35",
        "gain linearRampToValueAtTime 0.125 @0.045",
        // Five bubbles: the first at 0.055 s, 605 Hz rising to 1.6x, the last at 0.275 s.
        "frequency setValueAtTime 605 @0.055", "frequency exponentialRampToValueAtTime 968 @0.1125",
        "gain linearRampToValueAtTime 0.055 @0.065", "frequency setValueAtTime 845 @0.275"},
       {"frequency setValueAtTime 905 @0.33"}},
      {"WaterBubbles",
       [](AudioSystem& a) { a.playWaterBubbles(); },
       {"frequency setValueAtTime 510 @0", "frequency exponentialRampToValueAtTime 816 @0.07",
        "gain setValueAtTime 0.001 @0", "gain linearRampToValueAtTime 0.08 @0.008",
        "gain exponentialRampToValueAtTime 0.001 @0.08", "stop @0.09"}},
      {"PunchSwoosh",
       [](AudioSystem& a) { a.playPunchSwoosh(); },
       {"bufferSource 6720 samples", "frequency setValueAtTime 1200 @0",
        "frequency exponentialRampToValueAtTime 350 @0.14", "Q setValueAtTime 1.8 @0",
        "gain setValueAtTime 0.16 @0", "gain exponentialRampToValueAtTime 0.001 @0.14"}},
      {"PunchImpact",
       [](AudioSystem& a) { a.playPunchImpact(); },
       {"oscillator triangle", "frequency setValueAtTime 220 @0",
        "frequency exponentialRampToValueAtTime 45 @0.16", "gain setValueAtTime 0.275 @0",
        "bufferSource 2880 samples", "frequency setValueAtTime 800 @0",
        "gain setValueAtTime 0.2 @0", "gain exponentialRampToValueAtTime 0.001 @0.06"}},
      {"SandDigging",
       [](AudioSystem& a) { a.playSandDigging(); },
       {"bufferSource 5760 samples", "frequency setValueAtTime 2700 @0", "Q setValueAtTime 2.8 @0",
        "gain linearRampToValueAtTime 0.1 @0.015",
        "gain exponentialRampToValueAtTime 0.001 @0.12"}},
      {"SharkBite",
       [](AudioSystem& a) { a.playSharkBite(); },
       {"frequency setValueAtTime 85 @0", "frequency exponentialRampToValueAtTime 35 @0.35",
        "gain setValueAtTime 0.175 @0", "gain exponentialRampToValueAtTime 0.001 @0.4",
        "bufferSource 10560 samples", "start @0.04 offset 0", "frequency setValueAtTime 1200 @0.04",
        "frequency exponentialRampToValueAtTime 350 @0.26", "Q setValueAtTime 3.2 @0.04",
        "gain setValueAtTime 0.2 @0.04", "bufferSource 27840 samples"}},
      {"SharkDive",
       [](AudioSystem& a) { a.playSharkDive(); },
       {"bufferSource 26400 samples", "frequency setValueAtTime 450 @0",
        "frequency exponentialRampToValueAtTime 95 @0.55", "Q setValueAtTime 4 @0",
        "gain setValueAtTime 0.01 @0", "gain linearRampToValueAtTime 0.125 @0.08"}},
      {"ThunderNear",
       [](AudioSystem& a) { a.playThunder(); },
       {"bufferSource 134400 samples", "frequency setValueAtTime 420 @0",
        "gain setValueAtTime 0.0001 @0", "gain exponentialRampToValueAtTime 0.45 @0.08",
        "gain exponentialRampToValueAtTime 0.001 @2.8", "biquad highpass",
        "frequency setValueAtTime 1200 @0", "bufferSource 9600 samples",
        "gain setValueAtTime 0.35 @0"}},
      {"ThunderFar",
       [](AudioSystem& a) { a.playThunder(kFar); },
       // The spatial gain at 2000 px is 0.055; the thunder's channel keeps a quarter.
       {"frequency setValueAtTime 220 @0", "gain setValueAtTime 0.25 @0",
        "gain exponentialRampToValueAtTime 0.45 @0.08"},
       {"biquad highpass", "frequency setValueAtTime 420 @0"}},
      {"HoofbeatOddStep",
       [](AudioSystem& a) { a.playHoofbeatClop(25, false, 1); },
       {"bufferSource 3840 samples", "frequency setValueAtTime 540 @0", "Q setValueAtTime 3.8 @0",
        "gain setValueAtTime 0.065 @0", "gain exponentialRampToValueAtTime 0.0001 @0.055",
        "frequency setValueAtTime 172.8 @0", "frequency exponentialRampToValueAtTime 50 @0.038",
        "gain setValueAtTime 0.04875 @0", "stop @0.045", "frequency setValueAtTime 2900 @0",
        "Q setValueAtTime 4.2 @0", "gain setValueAtTime 0.026 @0",
        "gain exponentialRampToValueAtTime 0.0001 @0.022", "stop @0.065",
        "frequency setValueAtTime 440 @0.036", "gain setValueAtTime 0.0533 @0.036", "stop @0.101"}},
      {"HoofbeatRemoteEvenStep",
       [](AudioSystem& a) { a.playHoofbeatClop(25, true, 2, kAtListener); },
       {"frequency setValueAtTime 490 @0", "gain setValueAtTime 0.045 @0",
        "frequency setValueAtTime 410 @0.036", "gain setValueAtTime 0.0369 @0.036"}},
      {"WetFootstep",
       [](AudioSystem& a) { a.playWetFootstep(kAtListener); },
       {"start @0 offset 0.06", "playbackRate setValueAtTime 1 @0",
        "frequency setValueAtTime 1500 @0", "Q setValueAtTime 0.7 @0",
        "frequency exponentialRampToValueAtTime 420 @0.23",
        "gain linearRampToValueAtTime 0.15 @0.018",
        "gain exponentialRampToValueAtTime 0.0006 @0.23", "stop @0.25", "start @0 offset 0.075",
        "playbackRate setValueAtTime 1.7 @0", "frequency setValueAtTime 1950 @0",
        "Q setValueAtTime 0.8 @0", "gain linearRampToValueAtTime 0.048 @0.012",
        "gain exponentialRampToValueAtTime 0.0006 @0.13", "stop @0.15",
        // Two bubbles and two drops at the middle of their ranges.
        "frequency setValueAtTime 690 @0.065", "frequency setValueAtTime 690 @0.065",
        "frequency exponentialRampToValueAtTime 1138.5 @0.1125",
        "gain linearRampToValueAtTime 0.033 @0.069", "frequency setValueAtTime 2500 @0.165",
        "frequency setValueAtTime 2500 @0.165",
        "frequency exponentialRampToValueAtTime 3125 @0.183",
        "gain linearRampToValueAtTime 0.0105 @0.169",
        "gain exponentialRampToValueAtTime 0.0005 @0.183"}},
      {"SwimStrokeLeft",
       [](AudioSystem& a) { a.playSwimStroke(true); },
       {"bufferSource 19200 samples", "frequency setValueAtTime 390 @0",
        "frequency linearRampToValueAtTime 650 @0.08",
        "frequency exponentialRampToValueAtTime 286 @0.4", "Q setValueAtTime 1.6 @0",
        "gain linearRampToValueAtTime 0.16 @0.048", "bufferSource 11520 samples",
        "frequency setValueAtTime 1600 @0", "frequency exponentialRampToValueAtTime 950 @0.24",
        "Q setValueAtTime 2.4 @0", "gain linearRampToValueAtTime 0.06 @0.035",
        // Three bubbles; the first at 37.5 ms from 540 Hz.
        "frequency setValueAtTime 540 @0.0375",
        "frequency exponentialRampToValueAtTime 837 @0.0925",
        "gain linearRampToValueAtTime 0.0575 @0.0495", "frequency setValueAtTime 720 @0.1475",
        "frequency setValueAtTime 130 @0", "frequency exponentialRampToValueAtTime 70 @0.3",
        "gain linearRampToValueAtTime 0.05 @0.05"}},
      {"SwimStrokeRight",
       [](AudioSystem& a) { a.playSwimStroke(false); },
       {"frequency setValueAtTime 480 @0", "frequency setValueAtTime 660 @0.0375"}},
      {"RailJointClack",
       [](AudioSystem& a) { a.playRailJointClack(); },
       {"oscillator triangle", "frequency setValueAtTime 95 @0",
        "frequency exponentialRampToValueAtTime 35 @0.06", "frequency setValueAtTime 220 @0",
        "Q setValueAtTime 2 @0", "gain linearRampToValueAtTime 0.068 @0.01",
        "gain exponentialRampToValueAtTime 0.0001 @0.06", "frequency setValueAtTime 95 @0.07",
        "gain linearRampToValueAtTime 0.068 @0.08", "stop @0.13"}},
  };
  return recipes;
}

std::string recipeName(const ::testing::TestParamInfo<Recipe>& info) {
  return info.param.name;
}

// Holds no members on purpose: each test body builds its own audio objects, so no debounce state,
// random draw or live node passes from one recipe to the next. The first two tests read the
// recorded commands; the third runs the graph through the offline renderer, where releasing a node
// can actually be observed.
class CatalogueTest : public ::testing::TestWithParam<Recipe> {};

// Treats the recording as a bag of lines: each expected line uses up one recorded line, in
// whatever order they come. Since node ids are left out of the lines, a match shows that an event
// happened, not which node of the recipe it belongs to; the wiring is checked by the next test.
TEST_P(CatalogueTest, RecordsTheRecipeNumbers) {
  // Recipes that draw random values are still matched against single numbers, so the fixture must
  // give the same draws on every run. Changing how many values a recipe draws, or the ranges it
  // draws from, can alter the numbers listed for it.
  RecordedAudio fixture;
  // With 0.0 as the start, the times in the lists can be read directly as offsets from the
  // beginning of the sound. The vector is a local, non-const copy because the matching below
  // removes lines from it.
  std::vector<std::string> lines = fixture.record(0.0, GetParam().play);
  // Runs before anything is erased, so it searches the complete recording. It guards counts and
  // branches that a list of required lines cannot. Splash's bubbles are 0.055 s and 60 Hz apart,
  // from 605 Hz at 0.055 s to 845 Hz at 0.275 s; a sixth would be 905 Hz at 0.33 s, which is the
  // line it forbids. ThunderFar likewise forbids the highpass that ThunderNear requires.
  for (const std::string& line : GetParam().absent) {
    EXPECT_EQ(std::ranges::count(lines, line), 0) << line;
  }
  for (const std::string& want : GetParam().expected) {
    // Searches only what earlier expected lines have left. GaragePneumatic lists "bufferSource
    // 1152 samples" three times, so if the recipe recorded two bursts, the first two searches
    // would consume them and the third would reach the end and fail. Identical lines are
    // interchangeable, so taking the first match is enough.
    auto it = std::ranges::find(lines, want);
    // The end iterator must not reach erase, which would be undefined behaviour, so the miss is
    // handled first. ADD_FAILURE does not leave the test, and the loop goes on to report every
    // missing line of the recipe in one run.
    if (it == lines.end()) {
      ADD_FAILURE() << "missing: " << want;
    } else {
      lines.erase(it);  // a line listed twice must be recorded twice
    }
  }
}

// Every source is started once and stopped once, and every node feeds something.
TEST_P(CatalogueTest, StopsEverySourceItStarts) {
  // Works on the commands themselves instead of their text, because pairing a start with its stop
  // and a node with its connection needs the node ids that the lines leave out.
  RecordedAudio fixture;
  fixture.record(0.0, GetParam().play);
  // Counts, not flags, so that a source started or stopped twice shows up as 2. Ids are the keys,
  // which keeps sources apart even when their times and settings are identical.
  std::map<NodeId, int> starts, stops;
  // True once the node has an outgoing connection. Gains, filters and panners are entered as false
  // when created; sources are added when they connect or when the check below looks them up.
  std::map<NodeId, bool> feeds;
  for (const Command& c : fixture.recording.commands()) {
    // Entering the source with a count of 0 at creation makes one that is never started visible to
    // the checks; counting Start commands alone would miss it. try_emplace leaves an existing
    // count untouched.
    if (c.op == Op::CreateOscillator || c.op == Op::CreateBufferSource) starts.try_emplace(c.node);
    // Processing nodes are entered as not yet connected, so one that is created and then forgotten
    // is reported. A destination that is not created by one of these commands, such as the master
    // bus, is not required to feed anything further.
    if (c.op == Op::CreateGain || c.op == Op::CreateBiquad || c.op == Op::CreateStereoPanner) {
      feeds.try_emplace(c.node, false);
    }
    if (c.op == Op::Start) ++starts[c.node];
    if (c.op == Op::Stop) ++stops[c.node];
    // Driving another node's parameter counts as feeding it: a modulating source has no audio
    // connection of its own, yet it is in use.
    if (c.op == Op::Connect || c.op == Op::ConnectParam) feeds[c.node] = true;
  }
  // With no sources the loop below would have nothing to check and the test would pass on silence,
  // for instance if the system held the sound back. The fatal form ends the test here.
  ASSERT_FALSE(starts.empty());
  // The lookups inside the loop may insert into stops and feeds, but never into starts, so the
  // iteration stays valid.
  for (auto [node, count] : starts) {
    EXPECT_EQ(count, 1) << "source " << node << " starts";
    // A source that was never stopped has no entry yet; the lookup creates one with 0, which fails
    // the comparison as it should. A source without a stop could keep sounding and hold its part
    // of the graph alive.
    EXPECT_EQ(stops[node], 1) << "source " << node << " stops";
    EXPECT_TRUE(feeds[node]) << "source " << node << " is connected";
  }
  for (auto [node, connected] : feeds) EXPECT_TRUE(connected) << "node " << node;
}

// Rendered, each recipe leaves no node alive once it has played and 3 s of silence passed.
TEST_P(CatalogueTest, ReleasesAllItsNodes) {
  // The objects are built in the order they depend on each other: the output needs the renderer's
  // graph, and the audio system needs the store, the generator and the output. They are destroyed
  // in reverse, so the system goes first and the renderer last. Keep that order when adding to the
  // setup.
  OfflineRenderer renderer;
  MemoryKeyValueStore store;
  // A fixed seed makes a failure repeatable. The value itself does not matter here, since this
  // test looks at node lifetimes and compares no levels or frequencies.
  SeededRng rng(3);
  GraphOutput output(renderer.graph());
  AudioSystem audio(store, rng, output);
  audio.init();
  GetParam().play(audio);
  // Short enough that no recipe has finished: the earliest final stops in the catalogue, those of
  // Tick and Footstep, come at 0.035 s. The check after it proves that nodes were really created,
  // without which a count of zero at the end would mean nothing.
  renderer.render(0.01);
  EXPECT_GT(renderer.engine().liveNodeCount(), 0u);
  // Brings the total to 5.81 s, about 3 s beyond the end of the thunder, whose 134400 samples last
  // 2.8 s. The margin gives stopped sources and the nodes behind them time to be released. A
  // recipe longer than 2.8 s needs this number raised, or its nodes may still be alive when they
  // are counted.
  renderer.render(2.8 + 3.0);  // the longest recipe is the 2.8 s thunder
  // The count covers the whole engine, not only the recipe's nodes, so anything init() left alive
  // would fail here as well.
  EXPECT_EQ(renderer.engine().liveNodeCount(), 0u);
}

// Runs each test above once for every catalogue entry, so a new sound needs only a new entry.
// ValuesIn copies the recipes, which is why a Recipe has to stay copyable, its play function
// included.
INSTANTIATE_TEST_SUITE_P(Recipes, CatalogueTest, ::testing::ValuesIn(catalogue()), recipeName);

}  // namespace
}  // namespace tw::audio
