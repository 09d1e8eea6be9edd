// Transforms, lookups and cloning of hierarchies.
#include <gtest/gtest.h>

#include "platform/core/core.h"

using namespace ry;

namespace {
// Checks how transforms combine along a parent chain, how lookups walk it and how cloning copies
// it. Holder is a component with references to objects and to its own kind, which lets the clone
// test tell remapped references from kept ones. The transform tests set local or world placements
// and read the other side back, so they cover both directions of the conversion. Objects belong to
// the fixture's scene, and the tests hold plain pointers to them. No test here ticks the scene, so
// each expected result has to show at once.
class Holder : public Component {
  RY_COMPONENT(Holder)
 public:
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  std::vector<Ref<Holder>> peers;
  int value = 0;
};
struct HierarchyTest : ::testing::Test {
  void SetUp() override { Time::Reset(); }
  Scene scene;
};

// Compares x and y only; a difference in z goes unnoticed.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}
}  // namespace

TEST_F(HierarchyTest, WorldPlacementComposesAndInverts) {
  GameObject* p = scene.CreateObject("P");
  p->transform()->SetLocalPosition({2, 1, 0});
  p->transform()->SetLocalRotation(90);
  GameObject* c = scene.CreateObject("C", p->transform());
  c->transform()->SetLocalPosition({1, 0, 0});
  c->transform()->SetLocalRotation(30);
  // The parent's quarter turn takes the local offset (1, 0) to (0, 1), and adding the parent's (2,
  // 1) gives (2, 2). The angles simply add: 90 + 30 = 120.
  ExpectNear(c->transform()->position(), {2, 2, 0});
  EXPECT_NEAR(c->transform()->rotation(), 120, 1e-4f);
  // Setting a world position has to go back through the parent's turn and offset to find the local
  // one; storing the value as local would read back as (2, 1).
  c->transform()->SetPosition({0, 0, 0});
  ExpectNear(c->transform()->position(), {0, 0, 0});
  ExpectNear(p->transform()->InverseTransformPoint(p->transform()->TransformPoint({3, -4, 0})), {3, -4, 0});
  p->transform()->SetLocalRotation(-90);
  EXPECT_NEAR(p->transform()->rotation(), 270, 1e-4f) << "Euler angles read back in 0..360";
}

TEST_F(HierarchyTest, MirroredParentTurnsChildrenTheOtherWay) {
  GameObject* p = scene.CreateObject("P");
  GameObject* c = scene.CreateObject("C", p->transform());
  c->transform()->SetLocalPosition({1, 0.5f, 0});
  c->transform()->SetLocalRotation(30);
  p->transform()->SetLocalScale({-1, 1, 1});
  ExpectNear(c->transform()->position(), {-1, 0.5f, 0});
  // A mirror reverses the sense of rotation, so the local 30 degrees reads as -30 in the world,
  // which is 330.
  EXPECT_NEAR(c->transform()->rotation(), 330, 1e-4f);
  EXPECT_LT(c->transform()->lossyScale().x, 0);
  // The same reversal applies when writing: a world angle of 10 needs a local angle of -10, stored
  // as 350.
  c->transform()->SetRotation(10);
  EXPECT_NEAR(c->transform()->localRotation(), 350, 1e-4f);
}

TEST_F(HierarchyTest, SetParentKeepsWorldPlacement) {
  GameObject* a = scene.CreateObject("A");
  a->transform()->SetPositionAndRotation({5, 5, 0}, 45);
  GameObject* b = scene.CreateObject("B");
  b->transform()->SetPositionAndRotation({1, 2, 0}, 10);
  // With true, the local placement is recomputed so that the world one stays. The local angle
  // becomes 10 - 45 = -35 degrees while the world angle still reads 10. The object also leaves the
  // list of roots, and returns to it when unparented below.
  b->transform()->SetParent(a->transform(), true);
  ExpectNear(b->transform()->position(), {1, 2, 0});
  EXPECT_NEAR(b->transform()->rotation(), 10, 1e-3f);
  EXPECT_EQ(scene.roots().size(), 1u);
  b->transform()->SetParent(nullptr, true);
  EXPECT_EQ(scene.roots().size(), 2u);
  ExpectNear(b->transform()->position(), {1, 2, 0});
}

// A placement read once and then changed anywhere above it: each read afterwards must show
// the change, as a hierarchy built afresh with the same local placements does.
TEST_F(HierarchyTest, ReadPlacementsFollowEveryChangeAboveThem) {
  // Builds four objects, each the child of the one before, with local placements that differ per
  // level so that a mix-up between levels shows in the result.
  auto chain = [&](const char* prefix) {
    std::vector<GameObject*> g;
    for (int i = 0; i < 4; ++i) {
      g.push_back(scene.CreateObject(std::string(prefix) + std::to_string(i), i ? g.back()->transform() : nullptr));
      g.back()->transform()->SetLocalPosition({1.0f + i, 0.5f * i, 0});
      g.back()->transform()->SetLocalRotation(10.0f * i);
    }
    return g;
  };
  std::vector<GameObject*> live = chain("Live");
  GameObject* elsewhere = scene.CreateObject("Elsewhere");
  elsewhere->transform()->SetPositionAndRotation({-3, 7, 0}, 25);
  struct Change {
    const char* what;
    void (*apply)(std::vector<GameObject*>&, GameObject*);
  };
  // The changes pile up on the same live chain, so their order matters: moving the other object
  // only affects the chain because the entry before it put the middle under that object. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  const Change changes[] = {
      {"the top moved", [](auto& g, GameObject*) { g[0]->transform()->SetLocalPosition({4, -2, 0}); }},
      {"the middle turned", [](auto& g, GameObject*) { g[1]->transform()->SetLocalRotation(75); }},
      {"the top mirrored", [](auto& g, GameObject*) { g[0]->transform()->SetLocalScale({-2, 1, 1}); }},
      {"the middle placed in the world", [](auto& g, GameObject*) { g[2]->transform()->SetPositionAndRotation({9, 9, 0}, 200); }},
      {"the middle moved under another", [](auto& g, GameObject* e) { g[1]->transform()->SetParent(e->transform(), false); }},
      {"the other moved", [](auto&, GameObject* e) { e->transform()->SetLocalPosition({1, 1, 0}); }},
  };
  for (const Change& c : changes) {
    // Without this read there would be no kept placement to go stale, and the comparison below
    // would prove nothing.
    for (GameObject* g : live) (void)g->transform()->position();  // read: worked out, kept
    c.apply(live, elsewhere);
    // The same local placements and parents, never read before.
    std::vector<GameObject*> fresh;
    for (GameObject* g : live) {
      Transform* p = g->transform()->parent();
      // The chain is copied from the top down, so the parent's copy is the last one pushed. An
      // object under the other one starts as a root and is attached to a copy of it further down.
      Transform* freshParent = p == elsewhere->transform() ? nullptr : p ? fresh.back()->transform() : nullptr;
      GameObject* f = scene.CreateObject("Fresh", freshParent);
      f->transform()->SetLocalPosition(g->transform()->localPosition());
      f->transform()->SetLocalRotation(g->transform()->localRotation());
      f->transform()->SetLocalScale(g->transform()->localScale());
      if (p == elsewhere->transform()) {
        GameObject* e = scene.CreateObject("FreshElsewhere");
        e->transform()->SetLocalPosition(elsewhere->transform()->localPosition());
        e->transform()->SetLocalRotation(elsewhere->transform()->localRotation());
        // Passing false keeps the local placement just copied; true would rewrite it to hold the
        // world position and spoil the comparison.
        f->transform()->SetParent(e->transform(), false);
      }
      fresh.push_back(f);
    }
    for (size_t i = 0; i < live.size(); ++i) {
      Vec3 a = live[i]->transform()->position(), b = fresh[i]->transform()->position();
      EXPECT_NEAR(a.x, b.x, 1e-4f) << c.what << ", object " << i;
      EXPECT_NEAR(a.y, b.y, 1e-4f) << c.what << ", object " << i;
      // Compares along the shorter way round, so 359.9999 and 0.0001 count as nearly equal.
      EXPECT_NEAR(mathf::DeltaAngle(live[i]->transform()->rotation(), fresh[i]->transform()->rotation()), 0, 1e-3f)
          << c.what << ", object " << i;
      EXPECT_EQ(live[i]->transform()->lossyScale().x, fresh[i]->transform()->lossyScale().x) << c.what;
    }
  }
}

TEST_F(HierarchyTest, LookupsSearchTheObjectFirst) {
  GameObject* root = scene.CreateObject("Root");
  auto* rootHolder = root->AddComponent<Holder>();
  GameObject* mid = scene.CreateObject("Mid", root->transform());
  GameObject* leaf = scene.CreateObject("Leaf", mid->transform());
  auto* leafHolder = leaf->AddComponent<Holder>();
  EXPECT_EQ(leaf->GetComponentInParent<Holder>(), leafHolder);
  EXPECT_EQ(mid->GetComponentInParent<Holder>(), rootHolder);
  EXPECT_EQ(root->GetComponentInChildren<Holder>(), rootHolder);
  EXPECT_EQ(mid->GetComponentInChildren<Holder>(), leafHolder);
  // Mid has no holder of its own, so hiding the leaf leaves nothing to find unless inactive
  // objects are asked for.
  leaf->SetActive(false);
  EXPECT_EQ(mid->GetComponentInChildren<Holder>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Holder>(true), leafHolder);
  EXPECT_EQ(root->GetComponentsInChildren<Holder>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Holder>(true).size(), 2u);
}

TEST_F(HierarchyTest, CloneRemapsInsideReferencesAndKeepsOutsideOnes) {
  GameObject* outside = scene.CreateObject("Outside");
  GameObject* tmpl = scene.CreateTemplate("Person");
  tmpl->SetTag("Creature");
  GameObject* arm = scene.CreateObject("Arm", tmpl->transform());
  arm->transform()->SetLocalPosition({0.5f, 0, 0});
  auto* h = tmpl->AddComponent<Holder>();
  auto* armHolder = arm->AddComponent<Holder>();
  h->inside = arm;
  h->outside = outside;
  // The list holds one reference to a child's component and one to the component itself, in that
  // order. The clone must remap both and keep the order.
  h->peers = {armHolder, h};
  h->value = 7;
  EXPECT_TRUE(scene.roots().size() == 1u) << "templates are kept out of play";

  GameObject* clone = scene.Instantiate(tmpl, {3, 4, 0}, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), "Person");
  EXPECT_EQ(clone->tag(), "Creature");
  auto* ch = clone->GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_NE(ch, h);
  EXPECT_EQ(ch->value, 7);
  // References to anything inside the copied hierarchy must point at the matching copy. Left
  // alone, the clone's holder would change the template's arm instead of its own.
  EXPECT_EQ(ch->inside.get(), clone->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(ch->outside.get(), outside);
  ASSERT_EQ(ch->peers.size(), 2u);
  EXPECT_EQ(ch->peers[0].get(), clone->transform()->GetChild(0)->gameObject()->GetComponent<Holder>());
  EXPECT_EQ(ch->peers[1].get(), ch);
  EXPECT_EQ(h->inside.get(), arm) << "the original keeps its own references";
  // The clone's position (3, 4) plus the arm's local offset of 0.5.
  ExpectNear(clone->transform()->GetChild(0)->position(), {3.5f, 4, 0});
  // The outside object and the clone; the template still does not count.
  EXPECT_EQ(scene.roots().size(), 2u);

  // Cloning a live object works the same way.
  GameObject* again = scene.Instantiate(clone);
  EXPECT_EQ(again->GetComponent<Holder>()->inside.get(), again->transform()->GetChild(0)->gameObject());
}

TEST_F(HierarchyTest, FindAndTags) {
  GameObject* a = scene.CreateObject("Crate");
  a->SetTag("Item");
  scene.CreateObject("Ball", a->transform())->SetTag("Item");
  // Ball is a child of Crate, so this also shows that the search goes below the roots.
  EXPECT_EQ(scene.Find("Ball")->name(), "Ball");
  EXPECT_EQ(scene.FindAllWithTag("Item").size(), 2u);
  EXPECT_EQ(scene.Find("Nothing"), nullptr);
}
