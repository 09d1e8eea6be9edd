// Saving a sandbox and loading it back, on the real physics world with the real catalogue:
// three people (one dead, one with a torn-off arm and a broken leg, one holding a pistol), a
// welded construction and a frozen crate come back as they were and play on; a file that is
// damaged, cut short, from a newer game or hostile is refused and leaves the scene as it was;
// things this game does not know are skipped by name.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stb/stb_image_write.h>

#include "content/assets.h"
#include "content/catalogue.h"
#include "content/dump.h"
#include "content/game_ui.h"
#include "content/person.h"
#include "content/save_file.h"
#include "content/save_scene.h"
#include "content/sounds.h"
#include "creatures/appearance.h"
#include "creatures/body_part.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "objects/blood.h"
#include "objects/car.h"
#include "objects/item.h"
#include "objects/layer_disclosure.h"
#include "objects/penetrative.h"
#include "objects/plank.h"
#include "objects/press_cycle.h"
#include "options/options_panel.h"
#include "panels/save_panel.h"
#include "platform/render/sprite_mask.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_query.h"
#include "platform/core/log.h"
#include "support/game_fixture.h"

using namespace ry;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct SaveTest : ry::testing::GameTest {
  content::Catalogue catalogue;
  fs::path folder;

  SaveTest() {
    OptionsPanel::RestoreDefaultValues();
    // The assets are loaded once for the whole process, while the catalogue is built again for
    // each test because its templates live in that test's scene.
    static bool loaded = false;
    if (!loaded) content::LoadAssets(content::AssetFolder(), false);
    loaded = true;
    AddTools();
    content::AddAudio(scene);
    GameObject* ground = Ground();
    // The spawn heights in the tests below, mostly between y = 0 and 1, are chosen for the ground
    // at this place.
    ground->transform()->SetPosition({0, -1, 0});
    catalogue = content::BuildCatalogue(scene);
    // A case of a table is named "Case/3": keep the slash out of the folder's name, or the
    // parent folder outlives the test.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    // The process id and the test's name keep tests that run side by side out of each other's
    // files.
    folder = fs::temp_directory_path() / ("ragyard-save-test-" + std::to_string(::getpid()) + "-" + test);
    // Clears what a killed run with the same process id may have left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~SaveTest() override {
    OptionsPanel::RestoreDefaultValues();
    fs::remove_all(folder);
  }

  GameObject* Spawn(const std::string& name, Vec2 at, float angle = 0) {
    return scene.Instantiate(catalogue.Template(name), {at.x, at.y, 0}, angle);
  }
  Human* Person(float x) { return Spawn("Person", {x, 1})->GetComponent<Human>(); }
  static BodyPart* Part(Human* h, content::PersonPart p) {
    // `true` takes in inactive parts too. Torn-off parts are looked up this way as well, after a
    // load included.
    for (BodyPart* part : h->GetComponentsInChildren<BodyPart>(true))
      if (part->name() == content::PartName(p)) return part;
    return nullptr;
  }
  static Hand* FrontHand(Human* h) { return h->frontHand()->GetComponent<Hand>(); }

  // A plank drawn from `from` to `to`, welded to what it crosses.
  ::Plank* DrawPlank(Vec2 from, Vec2 to) {
    GameObject* go = Spawn("Plank", from);
    Vec2 d = to - from;
    go->transform()->SetRotation(std::atan2(d.y, d.x) * kRad2Deg);
    auto* plank = go->GetComponent<::Plank>();
    // Length and rotation must agree with the end points given to `Build`, or the plank's shape
    // would differ from the line it is welded along.
    plank->SetLength(d.Magnitude());
    plank->Build(from, to);
    return plank;
  }

  std::string File(const std::string& name) const { return (folder / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Save(const std::string& name) {
    std::string message;
    bool ok = content::SaveSandbox(scene, catalogue, File(name), &message);
    EXPECT_TRUE(ok) << message;
    return ok;
  }
  bool Load(const std::string& name, std::string* message) {
    return content::LoadSandbox(scene, catalogue, File(name), message);
  }
  // Saves the sandbox as `name` and loads it straight back, done after the next frame.
  void SaveAndLoad(const std::string& name) {
    ASSERT_TRUE(Save(name));
    std::string message;
    ASSERT_TRUE(Load(name, &message)) << message;
    Step();
  }

  json People() { return content::DumpScene(scene)["people"]; }
  json Objects() { return content::DumpScene(scene)["objects"]; }
  // Returns a pointer into `list`, so the list must outlive it. Calls such as `Named(Objects(),
  // "Ball")` pass a temporary and may only compare the result with null in the same statement.
  static const json* Named(const json& list, const std::string& name, int nth = 0) {
    for (const json& e : list)
      if (e["name"] == name && nth-- == 0) return &e;
    return nullptr;
  }
};

// The three people, the construction and the frozen crate, settled for a second.
struct SavedSandboxTest : SaveTest {
  // These point at the people as first built and are stale once a save has been loaded over them.
  Human* dead = nullptr;
  Human* hurt = nullptr;
  Human* armed = nullptr;
  GameObject* frozen = nullptr;

  void BuildSandbox() {
    // The order matters: the tests find these three as people 0, 1 and 2 in the dump, before and
    // after a load.
    dead = Person(-7);
    hurt = Person(-3);
    armed = Person(1);
    Steps(2);
    hurt->Flip();  // facing left
    // Nothing here marks this person dead; the test that needs it asserts `IsDead` once everything
    // has settled.
    Part(dead, content::PersonPart::Head)->AddOpenWound(Part(dead, content::PersonPart::Head)->gameObject(),
                                                        Part(dead, content::PersonPart::Head)->transform()->position().xy());
    // The dead one's forearm torn away (its joint gone, as a hard pull leaves it); the hurt
    // one's arm cut loose where it hangs, as a saw leaves it.
    BodyPart* forearm = Part(dead, content::PersonPart::BackForearm);
    // Disabled first, so this arm is torn off and free, while the hurt one's is torn off with its
    // joint still working. A save has to keep the two apart.
    forearm->hingeJoint()->SetEnabled(false);
    forearm->TearOff();
    Part(hurt, content::PersonPart::FrontUpperArm)->TearOff();
    Part(hurt, content::PersonPart::FrontShin)->Break();
    hurt->PlayPose("Sit");
    GameObject* pistol = Spawn("Pistol", {1.5f, 1});
    FrontHand(armed)->Pickup(pistol->GetComponent<Item>(), pistol->transform()->position());
    // Two crates on the ground welded by a plank across them: one construction.
    Spawn("Crate", {6, 0});
    Spawn("Crate", {7.3f, 0});
    // The crates come to rest before the plank is drawn, so its end points, from x = 5.6 to 7.8,
    // still cross both.
    Steps(30);
    DrawPlank({5.6f, 0.1f}, {7.8f, 0.1f});
    // The place (10, 4) and the angle of 20 degrees are checked after the load, so changing them
    // here means changing them there.
    frozen = Spawn("Crate", {10, 4}, 20);
    // Frozen before the first step, so it does not drop at all from where it was spawned.
    frozen->GetComponent<Rigidbody2D>()->SetConstraints(RigidbodyConstraints::FreezeAll);
    Steps(60);
  }
};

TEST_F(SavedSandboxTest, ASavedSandboxComesBackAsItWasAndPlaysOn) {
  BuildSandbox();
  ASSERT_TRUE(dead->IsDead);
  ASSERT_FALSE(hurt->IsDead);
  ASSERT_TRUE(hurt->IsTurnedToLeft);
  const json before = content::DumpScene(scene);
  const Color shirt = hurt->GetComponentInChildren<RandomColor>()->shirt();
  ASSERT_TRUE(Save("sandbox.json"));
  const float hurtBlood = hurt->CurrentBlood;

  // Something else happens, then the save is loaded over it.
  Spawn("Ball", {0, 5});
  Steps(30);
  std::string message;
  ASSERT_TRUE(Load("sandbox.json", &message)) << message;
  EXPECT_EQ(message, "Loaded 8 things.");  // 3 people, the pistol, 3 crates, the plank
  Step();  // the load finishes before this frame's physics
  for (GameObject* root : scene.roots())
    EXPECT_EQ(root->GetComponent<Blood>(), nullptr) << "no blood in flight: neither the old nor bursts of old wounds";

  const json after = content::DumpScene(scene);
  ASSERT_EQ(after["people"].size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const json &was = before["people"][i], &is = after["people"][i];
    SCOPED_TRACE("person " + std::to_string(i));
    EXPECT_EQ(is["alive"], was["alive"]);
    EXPECT_EQ(is["tornOff"], was["tornOff"]);
    EXPECT_EQ(is["broken"], was["broken"]);
    EXPECT_EQ(is["holding"], was["holding"]);
    EXPECT_EQ(is["facingLeft"], was["facingLeft"]);
    EXPECT_EQ(is["pose"], was["pose"]);
    EXPECT_EQ(is["openWounds"], was["openWounds"]);
    EXPECT_NEAR(is["blood"].get<float>(), was["blood"].get<float>(), 2.0f);
    for (const char* p : {"head", "hips"}) {
      EXPECT_NEAR(is[p][0].get<float>(), was[p][0].get<float>(), 0.1f) << p;
      EXPECT_NEAR(is[p][1].get<float>(), was[p][1].get<float>(), 0.1f) << p;
    }
  }
  std::vector<Human*> people = scene.FindAll<Human>();
  ASSERT_EQ(people.size(), 3u);
  EXPECT_EQ(people[1]->GetComponentInChildren<RandomColor>()->shirt(), shirt) << "dressed as before";
  // The sitting person's joints measure its bend from straight, as its template has them (and
  // so their limits sit where they should), not from the bend it was saved in.
  for (BodyPart* p : people[1]->GetComponentsInChildren<BodyPart>(true))
    if (HingeJoint2D* j = p->hingeJoint(); j && j->connectedBody() && !p->IsTornOff) {
      EXPECT_NEAR(j->jointAngle(), mathf::DeltaAngle(j->connectedBody()->transform()->WorldAngle(), p->transform()->WorldAngle()), 1)
          << p->name();
    }
  // The torn arm bleeds only itself: its blood group is its own, not the person's.
  BodyPart* arm = Part(people[1], content::PersonPart::FrontUpperArm);
  EXPECT_EQ(arm->connectedBodyParts().size(), 3u) << "upper arm, forearm and hand";
  ASSERT_NE(arm->hingeJoint(), nullptr);
  EXPECT_TRUE(arm->hingeJoint()->enabled()) << "cut loose in place: still hanging on";
  HingeJoint2D* forearmJoint = Part(people[0], content::PersonPart::BackForearm)->hingeJoint();
  EXPECT_TRUE(!forearmJoint || !forearmJoint->enabled()) << "torn away: free";
  ASSERT_NE(Named(before["objects"], "Construction"), nullptr) << before["objects"].dump();
  ASSERT_NE(Named(after["objects"], "Construction"), nullptr) << after["objects"].dump();
  EXPECT_EQ(Named(after["objects"], "Construction")->at("welds"), Named(before["objects"], "Construction")->at("welds"));

  // It plays on from there: the dead stay dead, the torn arm stays off and the wounds bleed,
  // the pistol stays in hand, the construction holds and the frozen crate hangs where it was.
  Steps(120);
  const json later = content::DumpScene(scene);
  EXPECT_FALSE(later["people"][0]["alive"]);
  EXPECT_EQ(later["people"][1]["tornOff"], before["people"][1]["tornOff"]);
  EXPECT_LT(later["people"][1]["blood"].get<float>(), hurtBlood - 1) << "still bleeding";
  EXPECT_EQ(later["people"][2]["holding"]["front"], "Pistol");
  const json* construction = Named(later["objects"], "Construction");
  ASSERT_NE(construction, nullptr);
  EXPECT_EQ(construction->at("welds"), 2);
  const json* crate = nullptr;
  for (const json& o : later["objects"])
    if (o["name"] == "Crate" && o["position"][1].get<float>() > 3) crate = &o;
  ASSERT_NE(crate, nullptr) << "the frozen crate still hangs in the air";
  EXPECT_NEAR((*crate)["position"][0].get<float>(), 10, 1e-3f);
  EXPECT_NEAR((*crate)["position"][1].get<float>(), 4, 1e-3f);
  EXPECT_NEAR((*crate)["rotation"].get<float>(), 20, 1e-2f);
}

TEST_F(SavedSandboxTest, SavingTwiceWritesTheSameSandboxAndLoadingReplacesItWhole) {
  BuildSandbox();
  ASSERT_TRUE(Save("one.json"));
  // Without a stain here the check after the load would pass for nothing.
  ASSERT_GT(content::DumpScene(scene)["counts"]["stains"].get<int>(), 0) << "the wounds have stained the ground";
  std::string message;
  ASSERT_TRUE(Load("one.json", &message)) << message;
  ASSERT_TRUE(Load("one.json", &message)) << message;  // twice in a frame: no doubles
  EXPECT_EQ(content::DumpScene(scene)["counts"]["stains"], 0) << "stains are not kept";
  Step();
  EXPECT_EQ(scene.FindAll<Human>().size(), 3u);
  EXPECT_EQ(scene.FindAll<::Plank>().size(), 1u);
  ASSERT_TRUE(Save("two.json"));
  // Parsed instead of compared as text, because a step has run between the two saves and the
  // numbers may differ a little.
  content::SaveData one, two;
  std::string why;
  ASSERT_TRUE(content::ParseSave(Read("one.json"), &one, &why)) << why;
  ASSERT_TRUE(content::ParseSave(Read("two.json"), &two, &why)) << why;
  ASSERT_EQ(one.objects.size(), two.objects.size());
  for (size_t i = 0; i < one.objects.size(); ++i) {
    // Compared index by index, so the order of the objects has to survive a save and a load as
    // well.
    EXPECT_EQ(one.objects[i].templateName, two.objects[i].templateName);
    EXPECT_NEAR(one.objects[i].position.x, two.objects[i].position.x, 0.05f);
    EXPECT_NEAR(one.objects[i].position.y, two.objects[i].position.y, 0.05f);
  }
  EXPECT_FALSE(fs::exists(File("two.json.tmp"))) << "written through a temporary file, then renamed";
}

// ---------------------------------------------------------------- refused files

struct BadFile {
  // Also becomes the test's name, so it must stay unique once its other characters have turned
  // into underscores.
  const char* name;
  // Gets the text of a good save and returns the bad one; some cases ignore it and return fixed
  // text.
  std::function<std::string(const std::string& good)> make;
  const char* reason;  // a piece of the message
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // Changes the first occurrence alone. If `from` is missing the text comes back as it was, and
  // the test then fails because a good file loads.
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

json GoodJson(const std::string& good) { return json::parse(good); }

const BadFile kBadFiles[] = {
    {"not a save at all", [](const std::string&) { return std::string("hello, world"); }, "damaged"},
    {"empty", [](const std::string&) { return std::string(); }, "empty"},
    {"cut short", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "cut short"},
    {"a NUL byte", [](const std::string& g) { return Replace(g, "Crate", std::string("Cr\0te", 5)); }, "NUL"},
    {"another kind of file", [](const std::string&) { return std::string(R"({"ints": {}, "floats": {}})"); }, "not a saved sandbox"},
    {"from a newer game", [](const std::string& g) { auto j = GoodJson(g); j["version"] = 99; return j.dump(); }, "newer"},
    {"a NaN placement", [](const std::string& g) { return Replace(g, "\"position\": [", "\"position\": [NaN, "); }, "damaged"},
    {"an infinite placement",
     [](const std::string& g) {
       auto j = GoodJson(g);
       j["objects"][0]["position"][0] = "far";
       return Replace(j.dump(), "\"far\"", "1e999");
     },
     "finite"},
    {"far out of the world", [](const std::string& g) { auto j = GoodJson(g); j["objects"][0]["position"][0] = 1e9; return j.dump(); }, "too far"},
    {"an absurd size", [](const std::string& g) { auto j = GoodJson(g); j["objects"][0]["scale"][0] = 1e7; return j.dump(); }, "absurd size"},
    {"a huge count",
     [](const std::string& g) {
       auto j = GoodJson(g);
       json many = json::array();
       for (int i = 0; i < 6000; ++i) many.push_back(j["objects"][0]);
       j["objects"] = many;
       return j.dump();
     },
     "more than"},
    {"too many people",
     [](const std::string& g) {
       auto j = GoodJson(g);
       for (int i = 0; i < 600; ++i) j["objects"].push_back(j["objects"][1]);
       for (auto& o : j["objects"])
         if (o.contains("person")) o["person"]["holding"] = {{"front", nullptr}, {"back", nullptr}};
       return j.dump();
     },
     "people"},
    {"holding nothing there",
     [](const std::string& g) { auto j = GoodJson(g); j["objects"][1]["person"]["holding"]["front"] = 40; return j.dump(); }, "refers to no thing"},
    {"a body part's blood not a number",
     [](const std::string& g) { auto j = GoodJson(g); j["objects"][1]["person"]["parts"][0]["blood"] = "lots"; return j.dump(); }, "not a number"},
    {"nested too deep", [](const std::string&) { return std::string(5000, '[') + std::string(5000, ']'); }, "nests deeper"},
    {"a huge number",
     [](const std::string& g) { auto j = GoodJson(g); j["objects"][1]["person"]["parts"][0]["blood"] = 1e300; return j.dump(); },
     "(1e+300) is out of range"},
    {"bytes that are not text", [](const std::string& g) { return Replace(g, "Crate", "Cr\xff\x1b[2Jte"); }, "\\xff"},
};

struct RefusedFileTest : SaveTest, ::testing::WithParamInterface<BadFile> {};

TEST_P(RefusedFileTest, IsRefusedWithItsReasonAndTheSceneIsUntouched) {
  const BadFile& bad = GetParam();
  // The good save: a crate and a person holding a knife.
  Spawn("Crate", {-2, 0.5f});
  Human* h = Person(2);
  GameObject* knife = Spawn("Knife", {2.5f, 1});
  Step();
  FrontHand(h)->Pickup(knife->GetComponent<Item>(), knife->transform()->position());
  Steps(5);
  ASSERT_TRUE(Save("good.json"));
  Write("bad.json", bad.make(Read("good.json")));

  Spawn("Ball", {0, 4});
  Steps(3);
  const json before = Objects();
  const size_t roots = scene.roots().size();
  std::string message;
  EXPECT_FALSE(Load("bad.json", &message));
  EXPECT_NE(message.find(bad.reason), std::string::npos) << message;
  EXPECT_NE(message.find("Nothing was changed"), std::string::npos) << message;
  EXPECT_LT(message.size(), 400u) << "the reason quotes at most a short excerpt";
  EXPECT_EQ(message, Log::Printable(message)) << "the reason is text a terminal shows as it is";
  EXPECT_EQ(scene.roots().size(), roots);
  Step();
  const json after = Objects();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i]["name"], before[i]["name"]);
  EXPECT_NE(Named(after, "Ball"), nullptr) << "the scene as it was";
  EXPECT_EQ(scene.Find("Loading Save"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RefusedFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                           // Test names may not hold spaces or punctuation, so "a NUL byte"
                           // becomes "a_NUL_byte". The cast matters because `isalnum` is undefined
                           // for a negative `char`.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(SaveTest, AFolderOrAMissingFileIsRefusedAndTheSceneIsUntouched) {
  Spawn("Crate", {0, 0.5f});
  Step();
  const size_t roots = scene.roots().size();
  std::string message;
  // Called directly, since `Load` would put the folder in front of the name and here the folder
  // itself is the path.
  EXPECT_FALSE(content::LoadSandbox(scene, catalogue, folder.string(), &message));
  EXPECT_NE(message.find("not a file"), std::string::npos) << message;
  EXPECT_FALSE(Load("missing.json", &message));
  EXPECT_NE(message.find("no such file"), std::string::npos) << message;
  EXPECT_EQ(scene.roots().size(), roots);
}

TEST_F(SaveTest, ACarDrivingTheOtherWayDrivesOnAfterALoad) {
  Car* car = Spawn("Car", {0, 1})->GetComponent<Car>();
  Spawn("Car", {-10, 1});  // parked
  Steps(30);
  Vec3 s = car->transform()->localScale();
  car->transform()->SetLocalScale({-s.x, s.y, s.z});  // mirrored as the possess panel does it
  car->Flip();
  car->Use();
  Steps(30);
  SaveAndLoad("cars.json");
  std::vector<Car*> cars = scene.FindAll<Car>();
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_TRUE(cars[0]->isDriving());
  EXPECT_TRUE(cars[0]->IsFlipped);
  EXPECT_LT(cars[0]->transform()->localScale().x, 0);
  EXPECT_FALSE(cars[1]->isDriving());
  const float x = cars[0]->transform()->position().x;
  Steps(60);
  EXPECT_GT(cars[0]->transform()->position().x, x + 0.3f) << "flipped, it drives toward +x";
}

TEST_F(SaveTest, ASpearStuckInAChestStaysInAfterALoad) {
  Human* h = Person(0);
  Steps(60);
  Vec2 c = Part(h, content::PersonPart::Chest)->transform()->position().xy();
  GameObject* spear = Spawn("Spear", {c.x - 1.6f, c.y + 0.05f});
  spear->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  spear->GetComponent<Rigidbody2D>()->SetVelocity({12, 0});
  for (int i = 0; i < 60 && !spear->GetComponent<Penetrative>()->IsStuck(); ++i) Step();
  ASSERT_TRUE(spear->GetComponent<Penetrative>()->IsStuck());
  Steps(10);
  const json before = People();
  ASSERT_EQ(before[0]["pierced"], json::array({"Chest"}));
  const float depth = spear->GetComponent<Penetrative>()->sliderJoint()->jointTranslation();
  const float grip = spear->GetComponent<Penetrative>()->sliderJoint()->motor().maxMotorTorque;
  SaveAndLoad("spear.json");
  const json after = People();
  EXPECT_EQ(after[0]["pierced"], before[0]["pierced"]);
  EXPECT_EQ(after[0]["openWounds"], before[0]["openWounds"]) << "no new wound from putting it back";
  std::vector<Penetrative*> spears = scene.FindAll<Penetrative>();
  ASSERT_EQ(spears.size(), 1u);
  ASSERT_NE(spears[0]->sliderJoint(), nullptr);
  EXPECT_NEAR(spears[0]->sliderJoint()->jointTranslation(), depth, 0.02f) << "as deep in as it was";
  // (and then one physics step harder)
  EXPECT_NEAR(spears[0]->sliderJoint()->motor().maxMotorTorque,
              grip + spears[0]->SliderJointMotorMaxTorqueChangeSpeed * Time::fixedDeltaTime(), 0.5f)
      << "gripped as hard as it was";
  EXPECT_GT(grip, spears[0]->SliderJointMotorStartTorque + 1) << "its grip had grown";
  EXPECT_LT(depth, -0.05f) << "it had gone in";
  Steps(60);
  EXPECT_EQ(People()[0]["pierced"], before[0]["pierced"]) << "still in";
}

TEST_F(SaveTest, ThingsThisGameDoesNotKnowAreSkippedByName) {
  Spawn("Crate", {0, 0.5f});
  Spawn("Barrel", {3, 0.7f});
  Step();
  ASSERT_TRUE(Save("good.json"));
  json j = json::parse(Read("good.json"));
  // Object 1 is the barrel, spawned second. Its other data stay valid, so the template's name is
  // the one thing unknown.
  j["objects"][1]["template"] = "Flamethrower";
  // Two unknown things of one name, yet the message below names it once and counts just the crate
  // as loaded.
  j["objects"].push_back(j["objects"][1]);
  Write("unknown.json", j.dump());
  std::string message;
  ASSERT_TRUE(Load("unknown.json", &message)) << message;
  EXPECT_EQ(message, "Loaded 1 thing. Skipped what this game does not know: Flamethrower.");
  Step();
  EXPECT_NE(Named(Objects(), "Crate"), nullptr);
  EXPECT_EQ(Named(Objects(), "Barrel"), nullptr) << "the old sandbox is gone";
}

// ---------------------------------------------------------------- what drives the next second

// A press caught by its save in the rest at the bottom of its stroke, on a person it has
// crushed: loaded, its ram rises when the unsaved one's does, and the press stays where it
// stands, step for step with a run that was never saved.
TEST_F(SaveTest, APressSavedAtTheBottomOfItsStrokeCarriesOnWithItAfterALoad) {
  GameObject* press = Spawn("Hydraulic Press", {0, 1.1f});
  Human* h = Spawn("Person", {-0.6f, -0.25f}, -90)->GetComponent<Human>();
  auto crushed = [&] {
    for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true))
      if (!p->gameObject()->activeSelf()) return true;
    return false;
  };
  auto cycle = [](GameObject* go) { return go->GetComponent<PressCycle>(); };
  for (int i = 0; i < 900 && !(crushed() && cycle(press)->phase() == PressCycle::Phase::RestBelow &&
                               cycle(press)->secondsInPhase() > 0.5f);
       ++i)
    Step();
  ASSERT_TRUE(crushed()) << "the ram came down on the person";
  ASSERT_EQ(cycle(press)->phase(), PressCycle::Phase::RestBelow);
  const float seconds = cycle(press)->secondsInPhase();
  ASSERT_TRUE(Save("press.json"));

  // Two seconds as they play on unsaved: the root, and the ram's height over it.
  struct Frame { Vec2 root; float ram; };
  auto look = [](GameObject* go) {
    return Frame{go->transform()->position().xy(),
                 content::FindBelow(go, "Ram")->transform()->position().y - go->transform()->position().y};
  };
  std::vector<Frame> unsaved;
  for (int i = 0; i < 120; ++i) {
    Step();
    unsaved.push_back(look(press));
  }
  ASSERT_GT(unsaved.back().ram - unsaved.front().ram, 0.5f) << "unsaved, the ram went up";

  std::string message;
  ASSERT_TRUE(Load("press.json", &message)) << message;
  Step();
  std::vector<PressCycle*> presses = scene.FindAll<PressCycle>();
  ASSERT_EQ(presses.size(), 1u);
  GameObject* loaded = presses[0]->gameObject();
  EXPECT_EQ(presses[0]->phase(), PressCycle::Phase::RestBelow) << "where it was in its stroke";
  EXPECT_NEAR(presses[0]->secondsInPhase(), seconds + 1.0f / 60, 0.03f);
  for (int i = 0; i < 120; ++i) {
    if (i > 0) Step();
    const Frame is = look(loaded), was = unsaved[static_cast<size_t>(i)];
    ASSERT_NEAR(is.root.y, was.root.y, 0.02f) << "frame " << i << ": the press keeps its place";
    ASSERT_NEAR(is.root.x, was.root.x, 0.02f) << "frame " << i;
    ASSERT_NEAR(is.ram, was.ram, 0.08f) << "frame " << i << ": the ram moves as it would have";
  }
}

// Every piece of torn meat a person shows: on which part, where and how it lies there, and
// how it is drawn, in an order that does not depend on the order of the tear-offs.
struct TornEnd {
  std::string part;
  Vec2 at;
  float angle;
  int order;
};
std::vector<TornEnd> TornMeat(Human* h) {
  std::vector<TornEnd> out;
  for (BodyPart* p : h->GetComponentsInChildren<BodyPart>(true))
    for (Transform* c : p->transform()->children())
      if (c->gameObject()->name() == BodyPart::kTornEndName && !c->gameObject()->isDestroying())
        out.push_back({p->name(), c->localPosition().xy(), c->localRotation(),
                       c->gameObject()->GetComponent<SpriteRenderer>()->sortingOrder});
  std::sort(out.begin(), out.end(), [](const TornEnd& a, const TornEnd& b) {
    return std::tie(a.part, a.order, a.at.y) < std::tie(b.part, b.order, b.at.y);
  });
  return out;
}

// A forearm torn away and flung off, and an upper arm cut loose in place: both stumps and both
// torn limbs show their meat where they did, also when the file predates the torn meat in it.
TEST_F(SaveTest, TornOffLimbsAndTheirStumpsKeepTheirTornMeatAfterALoad) {
  Human* h = Person(0);
  Steps(30);
  BodyPart* forearm = Part(h, content::PersonPart::FrontForearm);
  forearm->hingeJoint()->SetEnabled(false);
  forearm->TearOff();
  forearm->GetComponent<Rigidbody2D>()->SetVelocity({5, 4});
  Part(h, content::PersonPart::BackUpperArm)->TearOff();
  Steps(60);
  ASSERT_GT(Vec2::Distance(forearm->transform()->position().xy(), Part(h, content::PersonPart::FrontUpperArm)->transform()->position().xy()), 1)
      << "the forearm lies well away from its upper arm";
  const std::vector<TornEnd> before = TornMeat(h);
  ASSERT_EQ(before.size(), 4u) << "meat on both sides of both joints";
  ASSERT_TRUE(Save("torn.json"));
  // The same sandbox as a save from before torn meat was kept in the file.
  json old = json::parse(Read("torn.json"));
  for (json& part : old["objects"][0]["person"]["parts"]) part.erase("tornEnds");
  Write("old.json", old.dump());

  for (const char* file : {"torn.json", "old.json"}) {
    SCOPED_TRACE(file);
    const bool exact = file == std::string("torn.json");
    std::string message;
    ASSERT_TRUE(Load(file, &message)) << message;
    Step();
    std::vector<Human*> people = scene.FindAll<Human>();
    ASSERT_EQ(people.size(), 1u);
    const std::vector<TornEnd> after = TornMeat(people[0]);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      SCOPED_TRACE(before[i].part + " " + std::to_string(before[i].order));
      EXPECT_EQ(after[i].part, before[i].part);
      EXPECT_EQ(after[i].order, before[i].order);
      // An older file has the meat opened where the joint meets, as the part lies now.
      EXPECT_NEAR(after[i].at.x, before[i].at.x, exact ? 1e-3f : 0.05f) << "on the part, where it was";
      EXPECT_NEAR(after[i].at.y, before[i].at.y, exact ? 1e-3f : 0.05f) << "on the part, where it was";
      if (exact) {
        EXPECT_NEAR(after[i].angle, before[i].angle, 0.01f);
      }
    }
    // The wounds bleed where the meat is, not in the air beside the stump.
    for (BodyPart* p : people[0]->GetComponentsInChildren<BodyPart>(true))
      for (Transform* c : p->transform()->children())
        if (c->gameObject()->GetComponent<Blood>()) {
          EXPECT_LT(c->localPosition().xy().Magnitude(), 0.6f) << p->name();
        }
  }
}

// Hard knocks opened wounds in the meat of three parts; a load shows each where it was, and
// each part has as many more to give as it had.
TEST_F(SaveTest, WoundsOpenedInTheMeatStayAfterALoad) {
  Human* h = Person(0);
  Steps(30);
  using content::PersonPart;
  for (PersonPart k : {PersonPart::Chest, PersonPart::Head, PersonPart::FrontThigh}) {
    BodyPart* part = Part(h, k);
    for (float dy : {-0.05f, 0.05f}) part->GetComponent<LayerDisclosure>()->Disclose(3, part->transform()->position().xy() + Vec2{0.03f, dy});
  }
  struct Wounds {
    int left;
    std::vector<std::pair<Vec2, float>> masks;
  };
  auto wounds = [](Human* person) {
    std::vector<Wounds> out;
    for (BodyPart* p : person->GetComponentsInChildren<BodyPart>(true)) {
      const LayerDisclosure* d = p->GetComponent<LayerDisclosure>();
      Wounds w{d->limit(), {}};
      for (Transform* m : d->_layers[1]->transform()->children())
        if (m->gameObject()->GetComponent<SpriteMask>()) w.masks.emplace_back(m->localPosition().xy(), m->localRotation());
      out.push_back(std::move(w));
    }
    return out;
  };
  const std::vector<Wounds> before = wounds(h);
  SaveAndLoad("knocked.json");
  std::vector<Human*> people = scene.FindAll<Human>();
  ASSERT_EQ(people.size(), 1u);
  const std::vector<Wounds> after = wounds(people[0]);
  ASSERT_EQ(after.size(), before.size());
  int shown = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    EXPECT_EQ(after[i].left, before[i].left) << "as many more wounds to show";
    ASSERT_EQ(after[i].masks.size(), before[i].masks.size());
    for (size_t m = 0; m < before[i].masks.size(); ++m) {
      EXPECT_NEAR(Vec2::Distance(after[i].masks[m].first, before[i].masks[m].first), 0, 1e-3f);
      EXPECT_NEAR(after[i].masks[m].second, before[i].masks[m].second, 0.01f);
    }
    shown += static_cast<int>(after[i].masks.size());
  }
  EXPECT_EQ(shown, 6);
}

// ---------------------------------------------------------------- the panel

struct SavePanelTest : SaveTest {
  SavePanel* panel = nullptr;
  SavePanelTest() {
    // Set before the interface is built and the panel opened, so the panel finds this test's
    // folder from the start.
    SavePanel::SavesFolder = (folder / "saves").string();
    content::BuildGameUi(scene, catalogue);
    // Clicks are given by element name; the locator looks up where that element is in this scene.
    script.SetUiLocator([this](const std::string& n) { return UiQuery::FindElementCenter(n, &scene); });
    Step();
    Click("Save Button");
    // `true` finds the panel even if the click has not opened it; the first test then asserts that
    // it is active.
    panel = scene.FindAll<SavePanel>(true).front();
  }
  // Static, so it would otherwise point later tests at a folder that the base destructor is about
  // to remove.
  ~SavePanelTest() override { SavePanel::SavesFolder.clear(); }
  void Click(const std::string& ui) {
    script.Add(frame, ScriptEvent::ClickUi(ui));
    // The click is scripted for the current frame; the steps let it play and the interface respond
    // before the caller looks.
    Steps(3);
  }
  bool Shown(const std::string& ui) { return UiQuery::FindElementCenter(ui, &scene).has_value(); }
};

TEST_F(SavePanelTest, ASlotIsSavedLoadedAndEmptiedFromItsButtons) {
  ASSERT_TRUE(panel->isActiveAndEnabled());
  EXPECT_FALSE(Shown("Load Slot 1 Button")) << "an empty slot offers nothing to load";
  // A save cut short by a kill leaves only its temporary file: the slot stays empty, and the
  // leftover goes when the panel opens.
  fs::create_directories(folder / "saves");
  Write("saves/slot-3.json.tmp", "{\"format\": \"Ragyard sandbox\", \"ver");
  // The panel is already open from the constructor, so the first click closes it and the second
  // opens it again.
  Click("Save Button");
  Click("Save Button");
  EXPECT_FALSE(fs::exists(folder / "saves/slot-3.json.tmp"));
  EXPECT_FALSE(Shown("Load Slot 3 Button"));
  Spawn("Barrel", {2, 0.6f});
  Step();
  Click("Save Slot 1 Button");
  ASSERT_TRUE(fs::is_regular_file(folder / "saves/slot-1.json"));
  EXPECT_TRUE(Shown("Load Slot 1 Button"));
  EXPECT_NE(scene.Find("Date")->GetComponent<Label>()->text, "Empty") << "the slot shows when it was saved";

  // Added after the save, so its absence below shows that the load took the place of what was
  // there.
  Spawn("Ball", {-2, 3});
  Click("Load Slot 1 Button");
  Step();
  EXPECT_EQ(Named(Objects(), "Ball"), nullptr) << "loading replaced the scene";
  EXPECT_NE(Named(Objects(), "Barrel"), nullptr);

  // Delete asks first; a second press within three seconds empties the slot.
  Click("Delete Slot 1 Button");
  EXPECT_TRUE(fs::exists(folder / "saves/slot-1.json"));
  // `_slots` counts from zero and the buttons from one: this is slot 1.
  EXPECT_EQ(panel->_slots[0].removeText.get()->text, "Sure?");
  Click("Delete Slot 1 Button");
  EXPECT_FALSE(fs::exists(folder / "saves/slot-1.json"));
  EXPECT_FALSE(Shown("Load Slot 1 Button"));
  // The question goes away by itself.
  Click("Save Slot 2 Button");
  Click("Delete Slot 2 Button");
  // Five steps beyond the waiting time; at three seconds that makes 185.
  Steps(static_cast<int>(SavePanel::kConfirmSeconds * 60) + 5);
  EXPECT_EQ(panel->_slots[1].removeText.get()->text, "Delete");
  // Letting the question lapse must not delete anything.
  EXPECT_TRUE(fs::exists(folder / "saves/slot-2.json"));
}

TEST_F(SavePanelTest, WithoutADataFolderNothingIsWritten) {
  // Undoes what the constructor set. The constructor names the folder without creating it, so its
  // presence below would mean that the panel wrote something.
  SavePanel::SavesFolder.clear();  // and no preferences opened: a run without a data folder
  Click("Save Slot 1 Button");
  EXPECT_FALSE(fs::exists(folder / "saves"));
  EXPECT_FALSE(Shown("Load Slot 1 Button"));
}

}  // namespace

// A slot's picture comes from the player's folder, which anyone can fill: only a PNG of a sane size
// is shown, whatever the file claims.
TEST_F(SavePanelTest, ASlotShowsOnlyAPictureThatIsAPngOfASaneSize) {
  Click("Save Slot 1 Button");
  ASSERT_TRUE(fs::is_regular_file(folder / "saves/slot-1.json"));
  const std::string png(reinterpret_cast<const char*>("\x89PNG\r\n\x1a\n"), 8);
  auto ihdr = [&](unsigned w, unsigned h) {
    std::string s = png + std::string("\0\0\0\x0dIHDR", 8);
    for (unsigned v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    return s + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  };
  std::string tiny, bmp;  // a real 2 x 2 picture, as a PNG and as a BMP
  const unsigned char rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto append = [](void* c, void* d, int n) { static_cast<std::string*>(c)->append(static_cast<char*>(d), n); };
  stbi_write_png_to_func(append, &tiny, 2, 2, 4, rgba, 8);
  stbi_write_bmp_to_func(append, &bmp, 2, 2, 4, rgba);
  const struct {
    const char* what;
    std::string bytes;
    bool shown;
  } kCases[] = {
      {"a GIF of 65535 x 65535 named .png", std::string("GIF89a\xff\xff\xff\xff\0\0\0", 13), false},
      {"a PNG header of 65535 x 65535", ihdr(65535, 65535), false},
      {"a PNG header of 5000 x 5000", ihdr(5000, 5000), false},
      {"a real BMP named .png", bmp, false},
      {"a few bytes", "\x89PN", false},
      {"a real PNG", tiny, true},
  };
  for (const auto& c : kCases) {
    Write("saves/slot-1.png", c.bytes);
    Click("Save Button");  // close and open again: the slots are read afresh
    Click("Save Button");
    EXPECT_EQ(panel->_slots[0].picture.get()->sprite != nullptr, c.shown) << c.what;
  }
}

// ---------------------------------------------------------------- piles from strangers

namespace {

// A save of `copies` of the first `name` of the save `one` laid `apart` from each other along x
// (0: all at one spot), as a stranger's file may hold them.
std::string Piled(const std::string& one, const std::string& name, int copies, float apart) {
  json j = json::parse(one);
  json thing;
  for (const json& o : j["objects"])
    if (o["template"] == name && thing.is_null()) thing = o;
  j["objects"] = json::array();
  for (int i = 0; i < copies; ++i) {
    json t = thing;
    const float dx = apart * static_cast<float>(i);
    t["position"][0] = t["position"][0].get<float>() + dx;
    for (auto& b : t["bodies"]) b["position"][0] = b["position"][0].get<float>() + dx;
    if (t.contains("person"))
      for (auto& p : t["person"]["parts"]) p["position"][0] = p["position"][0].get<float>() + dx;
    j["objects"].push_back(t);
  }
  return j.dump();
}

}  // namespace

TEST_F(SaveTest, ThingsAFileLaysInsideEachOtherAreMovedApartBeforeTheyAreMade) {
  Person(0);
  Spawn("Crate", {3, 0});
  Steps(60);
  ASSERT_TRUE(Save("one.json"));
  const struct {
    const char* what;
    int copies;
    float apart;
    const char* name;
    float closest;  // no two of them nearer than this once loaded
  } kPiles[] = {
      {"forty people at one spot", 40, 0, "Person", 0.4f},
      // No two left at one place: a few lying across each other the physics pulls apart.
      {"forty people a hair apart", 40, 0.06f, "Person", 0.19f},
      {"four hundred crates at one spot", 400, 0, "Crate", 0.9f},
  };
  for (const auto& p : kPiles) {
    SCOPED_TRACE(p.what);
    Write("pile.json", Piled(Read("one.json"), p.name, p.copies, p.apart));
    std::string message;
    ASSERT_TRUE(Load("pile.json", &message)) << message;
    EXPECT_NE(message.find("up out of the pile"), std::string::npos) << message;
    Steps(2);
    std::vector<Vec2> middles;
    for (const json& o : Objects())
      if (o["name"] == p.name) middles.push_back({o["position"][0].get<float>(), o["position"][1].get<float>()});
    if (std::string(p.name) == "Person") {
      middles.clear();
      for (const json& h : People()) middles.push_back({h["hips"][0].get<float>(), h["hips"][1].get<float>()});
    }
    ASSERT_EQ(middles.size(), static_cast<size_t>(p.copies));
    float nearest = 1e9f;
    for (size_t a = 0; a < middles.size(); ++a)
      for (size_t b = a + 1; b < middles.size(); ++b) nearest = std::min(nearest, Vec2::Distance(middles[a], middles[b]));
    EXPECT_GT(nearest, p.closest) << "apart, not inside each other";
  }
}

TEST_F(SaveTest, AHeapThePhysicsMadeLoadsWhereItLay) {
  for (int i = 0; i < 8; ++i) Spawn("Person", {0.1f * static_cast<float>(i % 3), 1.0f + 2.2f * static_cast<float>(i)});
  Spawn("Crate", {3, 0});
  Spawn("Crate", {3, 1.01f});
  Steps(240);  // they fall into a heap
  ASSERT_TRUE(Save("heap.json"));
  const json before = People();
  std::string message;
  ASSERT_TRUE(Load("heap.json", &message)) << message;
  EXPECT_EQ(message.find("pile"), std::string::npos) << message;
  Step();
  const json after = People();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(after[i]["hips"][1].get<float>(), before[i]["hips"][1].get<float>(), 0.05f) << "person " << i << " stays";
}
