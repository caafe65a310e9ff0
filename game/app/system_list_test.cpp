/*
 * Tests the system list with fake systems that write their calls into one shared journal, so a
 * single comparison checks who was called, in what order and who was left out. The fixture
 * registers four of them, and individual tests switch on throwing or key taking, or add another
 * system. Logged errors are captured to check that a failure is reported under the text of its own
 * entry.
 */
#include "game/app/system_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/test_log.h"

namespace tw::game {
namespace {

// Writes every call it gets into a shared journal as "<name>.<call>".
class JournalSystem final : public GameSystem {
 public:
  JournalSystem(std::string name, std::vector<std::string>& journal,
                std::vector<std::string> types = {})
      : name_(std::move(name)), journal_(journal), types_(std::move(types)) {}

  void update(const FrameStep& step) override {
    // Written before the throw, so a failing call still shows in the journal. std::to_string
    // prints six decimals, which is why 0.016 appears as "0.016000".
    journal_.push_back(name_ + ".update " + std::to_string(step.dt));
    if (throws) throw std::runtime_error("quebrou");
  }
  std::vector<std::string> messageTypes() const override { return types_; }
  void onMessage(const nlohmann::json& message) override {
    journal_.push_back(name_ + ".message " + message.at("type").get<std::string>());
    if (throws) throw std::runtime_error("quebrou");
  }
  bool onInput(const InputEvent& event) override {
    journal_.push_back(name_ + (event.kind == InputEvent::Kind::KeyUp ? ".up" : ".down"));
    return takesKeys;
  }
  void onLeaveCity() override { journal_.push_back(name_ + ".leave"); }

  // Public switches that a test may flip after the system has been registered.
  bool throws = false;
  bool takesKeys = false;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
  std::vector<std::string> types_;
};

// The journal comes before the systems, which keep a reference to it. Traffic is an Update system
// registered last, behind sound and world, so the tests can tell phase order from list order.
class SystemListTest : public testing::Test {
 protected:
  std::vector<std::string> journal;
  JournalSystem player{"player", journal, {"player_update"}};
  JournalSystem sound{"sound", journal};
  JournalSystem world{"world", journal};
  JournalSystem traffic{"traffic", journal, {"traffic_update", "traffic_remove"}};
  SystemList list;

  void SetUp() override {
    list.add(player, FramePhase::Update, "[GameApp] player:");
    list.add(sound, FramePhase::Sound, "[GameApp] sound:");
    list.add(world, FramePhase::World, "[GameApp] world:");
    list.add(traffic, FramePhase::Update, "[GameApp] traffic:");
  }
};

TEST_F(SystemListTest, EachPhaseUpdatesItsSystemsInOrderAndAFailureStopsOnlyItsOwnStep) {
  test::LogCapture log;
  player.throws = true;
  // The player throws here, and traffic, next in the same phase, must still be updated.
  list.update(FramePhase::Update, {0.016, 1000});
  list.update(FramePhase::Sound, {0.016, 1000});
  // The world is missing because its phase was never run.
  EXPECT_EQ(journal, (std::vector<std::string>{"player.update 0.016000", "traffic.update 0.016000",
                                               "sound.update 0.016000"}));
  EXPECT_EQ(log.texts(log::Level::Error), std::vector<std::string>{"[GameApp] player: quebrou"});
}

TEST_F(SystemListTest, MessagesReachTheOwnerOfTheirType) {
  test::LogCapture log;
  traffic.throws = true;
  // Traffic throws on this message, yet dispatch still reports that it had an owner.
  EXPECT_TRUE(list.dispatch({{"type", "traffic_remove"}}));
  EXPECT_TRUE(list.dispatch({{"type", "player_update"}, {"x", 1}}));
  // An unknown type, a type that is not a string, no type at all, and a message that is not an
  // object: each is turned down without reaching a system or logging an error.
  for (const nlohmann::json& unowned :
       {nlohmann::json{{"type", "chat"}}, nlohmann::json{{"type", 7}}, nlohmann::json{{"x", 1}},
        nlohmann::json::array({"traffic_remove"})}) {
    EXPECT_FALSE(list.dispatch(unowned)) << unowned.dump();
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"traffic.message traffic_remove",
                                               "player.message player_update"}));
  EXPECT_EQ(log.texts(log::Level::Error), std::vector<std::string>{"[GameApp] traffic: quebrou"});

  // The free type comes first on purpose: storing types while checking them would leave
  // "weather_update" behind when "traffic_update" is refused.
  JournalSystem rival{"rival", journal, {"weather_update", "traffic_update"}};
  EXPECT_THROW(list.add(rival, FramePhase::Update, "rival"), std::logic_error);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_FALSE(list.dispatch({{"type", "weather_update"}}));  // a refused system owns nothing
}

TEST_F(SystemListTest, UnlistedTrainMessagesGoToTheTrainSystem) {
  EXPECT_FALSE(list.dispatch({{"type", "train_whistle"}}));  // no train system yet
  JournalSystem train{"train", journal, {"train_sync", "train_horn"}};
  list.add(train, FramePhase::Update, "[GameApp] train:");
  // The train system does not list this type; it gets it as the owner of "train_sync".
  // "train_horn" below is found directly.
  EXPECT_TRUE(list.dispatch({{"type", "train_whistle"}}));
  EXPECT_TRUE(list.dispatch({{"type", "train_horn"}}));
  // Begins with "train" but lacks the underscore, so the fallback does not apply.
  EXPECT_FALSE(list.dispatch({{"type", "trainee"}}));
  EXPECT_EQ(journal,
            (std::vector<std::string>{"train.message train_whistle", "train.message train_horn"}));
}

TEST_F(SystemListTest, KeyDownsStopAtTheFirstTakerAndWaitForAFreeKeyboardKeyUpsReachAll) {
  const InputEvent down{InputEvent::Kind::KeyDown, 26, 'w', 0, false};
  const InputEvent up{InputEvent::Kind::KeyUp, 26, 'w', 0, false};
  sound.takesKeys = true;
  EXPECT_TRUE(list.input(down, true));
  // Sound takes the key, so world and traffic, further down the list, never see it.
  EXPECT_EQ(journal, (std::vector<std::string>{"player.down", "sound.down"}));

  journal.clear();
  // The third argument defaults to false, so no system is asked at all.
  EXPECT_FALSE(list.input(down, false));
  EXPECT_TRUE(journal.empty());
  // Sound still answers true here, but a key-up is never reported as taken and does not stop at
  // it.
  EXPECT_FALSE(list.input(up, false));  // released while a panel holds the keyboard
  EXPECT_EQ(journal, (std::vector<std::string>{"player.up", "sound.up", "world.up", "traffic.up"}));

  journal.clear();
  // Leaving the city reaches all four systems in registration order, whatever their phase.
  list.leaveCity();
  EXPECT_EQ(journal, (std::vector<std::string>{"player.leave", "sound.leave", "world.leave",
                                               "traffic.leave"}));
}

}  // namespace
}  // namespace tw::game
