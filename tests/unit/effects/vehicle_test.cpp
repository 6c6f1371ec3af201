/*
 * Checks a vehicle's gas gauge and skin picture against the level stored under "gas" in the player
 * data. Tests write that level through DeviceRows, call Increase, Drive or activate the object,
 * then read back both the number and the name of the sprite shown. Activation brings an
 * out-of-range level back into the gauge's 0 to 4, so what a test stores beforehand matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "DeviceRows.h"
#include "game/base/Services.h"
#include "game/battle/Vehicle.h"

using namespace engine;

namespace {

class VehicleTest : public ::testing::Test {
protected:
  VehicleTest() {
    Scene::SetCurrent(&scene);
    GameServices::Get().player = player.get();
    obj = scene.CreateObject("Gauge");
    // Stays inactive until Start(), which lets a test choose the skin or the stored level before
    // the vehicle wakes.
    obj->SetActive(false);
    vehicle = obj->AddComponent<Vehicle>();
    vehicle->gasSlider = scene.CreateObject("gas", &obj->transform)->AddComponent<ui::Image>();
    for (int i = 0; i < 5; ++i) {
      render::Sprite s;
      s.name = "gas" + std::to_string(i);
      vehicle->gasSprites.push_back(s);
    }
    vehicle->skinImage = scene.CreateObject("skin", &obj->transform)->AddComponent<ui::Image>();
    for (int i = 0; i < 3; ++i) {
      render::Sprite s;
      s.name = "skin" + std::to_string(i);
      vehicle->skinSprites.push_back(s);
    }
  }
  ~VehicleTest() override {
    GameServices::Get().player = nullptr;
    Scene::SetCurrent(nullptr);
  }
  void Start() {
    obj->SetActive(true);
    scene.Frame(0.02f);
  }
  std::string shown() const { return vehicle->gasSlider->sprite.name; }

  std::unique_ptr<PlayerData> player = PlayerData::InMemory();
  // Refers to the player above, so it must be declared after it; the scene comes later still and
  // is destroyed before both.
  DeviceRows rows{*player};
  DeviceRows* prefs = &rows;
  Scene scene;
  GameObject* obj;
  Vehicle* vehicle;
};

TEST_F(VehicleTest, StartsFullAndShowsItsSkin) {
  vehicle->skin = 2;
  Start();
  EXPECT_EQ(vehicle->gas(), 4);
  EXPECT_EQ(shown(), "gas4");
  EXPECT_EQ(vehicle->skinImage->sprite.name, "skin2");
}

struct GasCase {
  int stored;
  int afterIncrease, afterDrive;
};

TEST_F(VehicleTest, IncreaseAndDriveStayWithinTheGauge) {
  // The ends hold: 0 cannot drop and 4 cannot rise. A stored 5 lies above the gauge and moves
  // neither way.
  const std::vector<GasCase> cases = {{0, 1, 0}, {2, 3, 1}, {4, 4, 3}, {5, 5, 5}};
  for (const auto& c : cases) {
    prefs->SetInt("gas", c.stored);
    vehicle->Increase();
    EXPECT_EQ(vehicle->gas(), c.afterIncrease) << "increase from " << c.stored;
    // Increase has already changed the level, so it is stored again to give both calls the same
    // start: 2 goes up to 3, and from 2 again down to 1.
    prefs->SetInt("gas", c.stored);
    vehicle->Drive();
    EXPECT_EQ(vehicle->gas(), c.afterDrive) << "drive from " << c.stored;
  }
}

TEST_F(VehicleTest, AStoredFiveIsLockedUntilTheStartLowersIt) {
  prefs->SetInt("gas", 5);
  for (int i = 0; i < 3; ++i) vehicle->Drive();
  vehicle->Increase();
  EXPECT_EQ(prefs->GetInt("gas"), 5);
  Start();
  EXPECT_EQ(prefs->GetInt("gas"), 4);
  EXPECT_EQ(shown(), "gas4");
  vehicle->Drive();
  EXPECT_EQ(shown(), "gas3");
}

TEST_F(VehicleTest, ADamagedLevelStillShowsAGauge) {
  prefs->SetInt("gas", -7);
  Start();
  EXPECT_EQ(vehicle->gas(), 0);
  EXPECT_EQ(shown(), "gas0");
  vehicle->SetSkin(9);  // no such skin: the picture stays
  EXPECT_EQ(vehicle->skin, 9);
}

}  // namespace
