// Trigger contacts: enter once, stay while overlapping, exit on separation and when a side leaves
// the world; callbacks that destroy or deactivate things mid-delivery.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsTest {
protected:
  // A static trigger zone spanning x 4..6 and a unit of radius 0.5 at x.
  void Place(float moverX, float speed) {
    // The zone gets no rigidbody and so stays static; the mover carries the dynamic body. Both
    // have a Recorder, because each side of a contact is told separately and the two counts can
    // differ.
    zone = Object("Zone", {5, 0});
    zoneBox = Box(zone, {2, 2}, true);
    zoneRec = zone->AddComponent<Recorder>();
    mover = Object("Mover", {moverX, 0});
    moverBody = Body(mover, RigidbodyType2D::Dynamic, {speed, 0});
    moverCircle = Circle(mover, 0.5f, true);
    moverRec = mover->AddComponent<Recorder>();
  }

  // The scene owns these objects. After a test destroys one, its pointers here must not be used;
  // take the recorder's shared log beforehand instead.
  GameObject* zone = nullptr;
  BoxCollider2D* zoneBox = nullptr;
  Recorder* zoneRec = nullptr;
  GameObject* mover = nullptr;
  Rigidbody2D* moverBody = nullptr;
  CircleCollider2D* moverCircle = nullptr;
  Recorder* moverRec = nullptr;
};

// Enter on one frame, one stay on each frame after it while overlapping, exit on the frame it leaves.
void ExpectOnePass(const Recorder& rec, const std::string& other) {
  // A failed ASSERT leaves this helper but not the test that called it. These three come first
  // because the checks below read the first and last entries and expect at least one stay between
  // them.
  ASSERT_EQ(rec.Count("enter"), 1u);
  ASSERT_EQ(rec.Count("exit"), 1u);
  ASSERT_GE(rec.log.size(), 3u);
  EXPECT_EQ(rec.log.front().kind, "enter");
  EXPECT_EQ(rec.log.back().kind, "exit");
  const long long enter = rec.log.front().frame, exit = rec.log.back().frame;
  // Enter and exit each take a frame of their own, so an enter on frame 10 and an exit on frame 40
  // leave 29 stays, on frames 11 to 39.
  EXPECT_EQ(rec.Count("stay"), static_cast<size_t>(exit - enter - 1));
  // Skips the enter at the front and the exit at the back. Entry i has to fall i frames after the
  // enter, which rules out both a missed frame and two stays on one frame.
  for (size_t i = 1; i + 1 < rec.log.size(); ++i) {
    EXPECT_EQ(rec.log[i].kind, "stay");
    EXPECT_EQ(rec.log[i].frame, enter + static_cast<long long>(i));
  }
  for (auto& c : rec.log) EXPECT_EQ(c.other, other);
}

TEST_F(TriggerTest, PassingThroughEntersOnceStaysThenExits) {
  Place(0, 5);  // 0.1 per step: overlaps from x 3.5 to 6.5
  Steps(100);
  ExpectOnePass(*zoneRec, "Mover");
  ExpectOnePass(*moverRec, "Zone");
  const long long frames = moverRec->log.back().frame - moverRec->log.front().frame;
  // The centre travels from 3.5 to 6.5, the zone's edges widened by the radius of 0.5. The margin
  // of 1.5 frames allows for rounding at the two touching points.
  EXPECT_NEAR(static_cast<double>(frames), 30, 1.5);  // 3 units at 0.1 a step
  EXPECT_NEAR(mover->transform.position().x, 10, 1e-3);  // triggers do not slow it
  EXPECT_EQ(world().contactCount(), 0u);
}

TEST_F(TriggerTest, FacingFlipAndGrowthKeepTheContact) {
  Place(5, 0);
  Steps(2);
  ASSERT_EQ(moverRec->Count("enter"), 1u);
  // A negative x scale mirrors the collider. If resizing or mirroring dropped the contact and made
  // a new one, a second enter or an exit would show up in the counts.
  mover->transform.localScale = {-1, 1, 1};
  Steps(2);
  mover->transform.localScale = {-1.5f, 1.5f, 1};
  Steps(2);
  EXPECT_EQ(moverRec->Count("enter"), 1u);
  EXPECT_EQ(moverRec->Count("exit"), 0u);
  // Six steps in all: the first gives the enter, the other five one stay each, so neither scale
  // change costs a frame.
  EXPECT_EQ(moverRec->Count("stay"), 5u);
}

TEST_F(TriggerTest, TurningASolidIntoATriggerStartsATriggerContact) {
  zone = Object("Zone", {0, 0});
  zoneBox = Box(zone, {4, 4});
  zoneRec = zone->AddComponent<Recorder>();
  mover = Object("Mover", {0, 0.5f});
  Body(mover);
  moverCircle = Circle(mover, 0.5f);
  moverRec = mover->AddComponent<Recorder>();
  Steps(1);
  EXPECT_EQ(moverRec->Count("collision"), 1u);
  EXPECT_EQ(zoneRec->Count("collision"), 1u);
  // Just the zone changes; the mover's circle stays solid, so one trigger side is enough. The
  // running solid contact does not carry over: the next step reports a fresh enter and the one
  // after it a stay.
  zoneBox->isTrigger = true;
  Steps(2);
  EXPECT_EQ(moverRec->Count("enter"), 1u);
  EXPECT_EQ(zoneRec->Count("enter"), 1u);
  EXPECT_EQ(zoneRec->Count("stay"), 1u);
  EXPECT_EQ(moverRec->Count("collision"), 1u);
}

struct LeaveCase {
  const char* name;
  std::function<void(TriggerTest&, GameObject* zone, GameObject* mover)> leave;
  // An object that has gone inactive or been destroyed hears no exit, while the side that remains
  // does. Switching off just the collider or the simulation leaves both objects active, so both
  // are told.
  size_t zoneExits, moverExits;
  // False for a deferred destroy, where the contact outlives the call and the exit arrives during
  // a later frame.
  bool exitAtOnce;       // before the next frame runs
  size_t zoneStays = 2;  // a unit waiting for its deferred destroy still overlaps for one more step
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTest : public TriggerTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, LeavingTheWorldEndsTheContactOnce) {
  const LeaveCase& c = GetParam();
  Place(5, 0);
  Steps(3);
  ASSERT_EQ(zoneRec->Count("enter"), 1u);
  ASSERT_EQ(zoneRec->Count("stay"), 2u);
  // Holds the logs themselves, since the destroyed mover takes its Recorder with it and moverRec
  // could not be read afterwards.
  auto zoneLog = zoneRec->shared;
  auto moverLog = moverRec->shared;
  c.leave(*this, zone, mover);
  if (c.exitAtOnce) {
    EXPECT_EQ(Count(*zoneLog, "exit"), c.zoneExits);
    EXPECT_EQ(Count(*moverLog, "exit"), c.moverExits);
  }
  Steps(3);
  // Counted again after three more frames, so an exit delivered at once must not be repeated by
  // the steps that follow.
  EXPECT_EQ(Count(*zoneLog, "exit"), c.zoneExits);
  EXPECT_EQ(Count(*moverLog, "exit"), c.moverExits);
  EXPECT_EQ(Count(*zoneLog, "stay"), c.zoneStays);
  // Stays at 2 in every case. A mover waiting for its destroy gets no further callback, even
  // though the zone logs a third stay for it.
  EXPECT_EQ(Count(*moverLog, "stay"), 2u);
  EXPECT_EQ(Count(*zoneLog, "enter"), 1u);
  EXPECT_EQ(world().contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, LeaveTest,
    ::testing::Values(
        LeaveCase{"moverDeactivated", [](TriggerTest&, GameObject*, GameObject* m) { m->SetActive(false); }, 1, 0, true},
        LeaveCase{"zoneDeactivated", [](TriggerTest&, GameObject* z, GameObject*) { z->SetActive(false); }, 0, 1, true},
        LeaveCase{"parentDeactivated",
                  [](TriggerTest& t, GameObject*, GameObject* m) {
                    // The mover itself is not switched off here; it goes inactive through its new
                    // parent, and that has to end the contact just the same.
                    GameObject* squad = t.scene.CreateObject("Squad");
                    m->transform.SetParent(&squad->transform);
                    squad->SetActive(false);
                  },
                  1, 0, true},
        LeaveCase{"moverColliderDisabled",
                  [](TriggerTest&, GameObject*, GameObject* m) { m->GetComponent<CircleCollider2D>()->SetEnabled(false); }, 1,
                  1, true},
        LeaveCase{"moverSimulationOff",
                  [](TriggerTest&, GameObject*, GameObject* m) { m->GetComponent<Rigidbody2D>()->SetSimulated(false); }, 1, 1,
                  true},
        LeaveCase{"moverDestroyed", [](TriggerTest& t, GameObject*, GameObject* m) { t.scene.Destroy(m); }, 1, 0, false, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ReactivatedUnitEntersAgain) {
  Place(5, 0);
  Steps(2);
  mover->SetActive(false);
  Steps(2);
  // The same Recorder lives through the pause, so its log shows two enters with no exit between
  // them, while the zone's log has the exit from the deactivation.
  mover->SetActive(true);
  Steps(2);
  EXPECT_EQ(zoneRec->Count("enter"), 2u);
  EXPECT_EQ(zoneRec->Count("exit"), 1u);
  EXPECT_EQ(moverRec->Count("enter"), 2u);
  EXPECT_EQ(moverRec->Count("exit"), 0u);  // it was inactive when it left
  EXPECT_TRUE(zoneBox->IsTouching(*moverCircle));
}

struct ReactionCase {
  const char* name;
  std::function<void(Scene&, Collider2D& self, Collider2D& other)> react;  // run in the zone's enter
  // What the other side may still hear. The zone's enter is delivered before the mover's, so a
  // reaction that removes either side at once leaves the mover with no enter, and with no exit to
  // match.
  size_t zoneExits, moverEnters, moverExits;
};

void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class ReactionTest : public TriggerTest, public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(ReactionTest, CallbackThatDestroysOrDeactivatesIsSafe) {
  const ReactionCase& c = GetParam();
  Place(5, 0);
  auto zoneLog = zoneRec->shared;
  auto moverLog = moverRec->shared;
  // Set before the first step, because that step delivers the enter. The lambda refers to locals
  // of this test, which is why the steps must run within this scope.
  zoneRec->onEnter = [&](Collider2D& other) { c.react(scene, *zoneBox, other); };
  // More than the enter needs: a deferred destroy takes effect at the end of a frame, and the
  // exits and the emptied contact list have to be settled by the checks.
  Steps(4);
  EXPECT_EQ(Count(*zoneLog, "enter"), 1u);
  EXPECT_EQ(Count(*zoneLog, "exit"), c.zoneExits);
  EXPECT_EQ(Count(*moverLog, "enter"), c.moverEnters);
  EXPECT_EQ(Count(*moverLog, "exit"), c.moverExits);
  EXPECT_EQ(world().contactCount(), 0u);
}

// Destroying the zone with Destroy leaves it in place until the frame ends, so the mover still
// gets its enter and later an exit. DestroyImmediate and SetActive act inside the callback, and
// the mover hears neither. The zone is told of an exit just in the rows where the mover is the one
// removed.
INSTANTIATE_TEST_SUITE_P(
    Reactions, ReactionTest,
    ::testing::Values(
        ReactionCase{"destroyOther", [](Scene& s, Collider2D&, Collider2D& o) { s.Destroy(&o.gameObject()); }, 1, 0, 0},
        ReactionCase{"destroyOtherAtOnce", [](Scene& s, Collider2D&, Collider2D& o) { s.DestroyImmediate(&o.gameObject()); },
                     1, 0, 0},
        ReactionCase{"deactivateOther", [](Scene&, Collider2D&, Collider2D& o) { o.gameObject().SetActive(false); }, 1, 0, 0},
        ReactionCase{"deactivateSelf", [](Scene&, Collider2D& self, Collider2D&) { self.gameObject().SetActive(false); }, 0,
                     0, 0},
        ReactionCase{"destroySelf", [](Scene& s, Collider2D& self, Collider2D&) { s.Destroy(&self.gameObject()); }, 0, 1, 1},
        ReactionCase{"destroySelfAtOnce",
                     [](Scene& s, Collider2D& self, Collider2D&) { s.DestroyImmediate(&self.gameObject()); }, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ZoneThatDestroysEverythingEnteringSurvivesACrowd) {
  zone = Object("Zone", {0, 0});
  Circle(zone, 1, true);
  zoneRec = zone->AddComponent<Recorder>();
  zoneRec->onEnter = [this](Collider2D& other) { scene.Destroy(&other.gameObject()); };
  for (int i = 0; i < 60; ++i) {
    // 0.1047 radians is about 6 degrees, so 60 units go once round the circle, at distances 3 to 7
    // that repeat every five units.
    const float a = static_cast<float>(i) * 0.1047f;
    const Vec2 at{std::cos(a) * (3 + static_cast<float>(i % 5)), std::sin(a) * (3 + static_cast<float>(i % 5))};
    GameObject* u = Object("Unit", at);
    // The velocity points at the centre and grows with distance, so each unit would arrive after
    // one second, or 50 steps. Contact starts when the centres are 1 + 0.3 apart, about step 29
    // from distance 3 and step 41 from distance 7. Twelve units share each distance, so many
    // enters and destroys fall on the same step.
    Body(u, RigidbodyType2D::Dynamic, at * -1.f);
    Circle(u, 0.3f, true);
    u->AddComponent<Recorder>();
  }
  Steps(100);
  EXPECT_EQ(zoneRec->Count("enter"), 60u);
  EXPECT_EQ(zoneRec->Count("exit"), 60u);
  // The zone's own collider is the one left; each destroyed unit has to take its collider and
  // contacts out of the world.
  EXPECT_EQ(world().colliderCount(), 1u);
  EXPECT_EQ(world().contactCount(), 0u);
}

TEST_F(TriggerTest, ChildTouchAreaReportsToItsObjectAndToTheBodysObject) {
  GameObject* unit = Object("Unit", {0, 0});
  Body(unit, RigidbodyType2D::Dynamic, {5, 0});
  auto* unitRec = unit->AddComponent<Recorder>();
  GameObject* area = scene.CreateObject("Area", &unit->transform);
  // The child has no rigidbody, so its collider rides on the unit's body. One contact is then
  // reported to two objects, the collider's own and the body's, once each.
  Circle(area, 0.5f, true);
  auto* areaRec = area->AddComponent<Recorder>();
  GameObject* wall = Object("Zone", {3, 0});
  Box(wall, {1, 4}, true);
  // At 0.1 a step the circle meets the zone's face at x 2.5 when its centre reaches 2, about step
  // 20, and still overlaps at the end, so no exit falls into the log.
  Steps(30);
  EXPECT_EQ(areaRec->Count("enter"), 1u);
  EXPECT_EQ(unitRec->Count("enter"), 1u);
  EXPECT_EQ(areaRec->log.front().other, "Zone");
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Contact callbacks reach components whose type has its own, however it declares them; a type
// with none of its own is passed over.
class ProtectedEnter : public Cloneable<ProtectedEnter> {
public:
  int enters = 0;

protected:
  // Protected here, yet public in Recorder: access in the derived class must not decide whether
  // the callback is delivered.
  void OnTriggerEnter2D(Collider2D&) override { ++enters; }
};
// Declares no callback itself; the second argument makes ProtectedEnter its base, and the enter
// inherited from there has to count as its own.
class InheritsEnter : public Cloneable<InheritsEnter, ProtectedEnter> {};
class NoContacts : public Cloneable<NoContacts> {};

TEST_F(TriggerTest, CallbacksReachEveryTypeThatHasThemOfItsOwn) {
  Place(5, 0);
  auto* own = mover->AddComponent<ProtectedEnter>();
  mover->AddComponent<NoContacts>();
  auto* inherited = zone->AddComponent<InheritsEnter>();
  Steps(2);
  EXPECT_EQ(own->enters, 1);
  EXPECT_EQ(inherited->enters, 1);
  EXPECT_EQ(moverRec->Count("enter"), 1u);
  // The answer depends on the component's type: with no contact callback anywhere in its class,
  // NoContacts can be passed over during delivery.
  EXPECT_FALSE(mover->GetComponent<NoContacts>()->hasContactCalls());
  EXPECT_TRUE(own->hasContactCalls());
}

// Each kind of callback reaches the types that have that one, wherever on the two objects.
class StayOnly : public Cloneable<StayOnly> {
public:
  int stays = 0;

protected:
  void OnTriggerStay2D(Collider2D&) override { ++stays; }
};
class ExitOnly : public Cloneable<ExitOnly> {
public:
  int exits = 0;

protected:
  void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

TEST_F(TriggerTest, EachKindOfCallbackReachesTheTypesThatHaveIt) {
  // Overlap starts at x 3.5, about 7 steps in, and ends at 6.5, about step 37, so 60 steps cover
  // the whole pass.
  Place(2.8f, 5);  // crosses the zone and leaves it
  auto* enterOnly = mover->AddComponent<ProtectedEnter>();
  auto* stays = mover->AddComponent<StayOnly>();
  auto* exits = zone->AddComponent<ExitOnly>();
  Steps(60);
  ExpectOnePass(*moverRec, "Zone");
  EXPECT_EQ(enterOnly->enters, 1);
  // Measured against the Recorder on the same object, so StayOnly must get exactly as many stays
  // as a component that listens to everything.
  EXPECT_EQ(static_cast<size_t>(stays->stays), moverRec->Count("stay"));
  EXPECT_GT(stays->stays, 0);
  EXPECT_EQ(exits->exits, 1);
  using Call = Component::ContactCall;
  EXPECT_TRUE(enterOnly->hasContactCall(Call::TriggerEnter));
  EXPECT_FALSE(enterOnly->hasContactCall(Call::TriggerStay));
  EXPECT_FALSE(stays->hasContactCall(Call::TriggerExit));
  // Recorder derives straight from Component instead of through Cloneable.
  EXPECT_TRUE(moverRec->hasContactCall(Call::TriggerStay));  // a type that declared nothing gets them all
}

}  // namespace
}  // namespace physics_test
