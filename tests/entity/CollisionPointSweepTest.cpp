// The registry sweeps plain collision points on a path of its own, without
// their shape records. A subclass of the point (which could show other shapes)
// keeps the general path, so the same scene built of each must give the same
// contacts and end points, bit for bit: passing and blocking spheres, misses
// behind, beside and beyond the move, a start inside a sphere, grazing
// moves, and objects at NaN or infinity.
#include "entity/KCollisionBox.h"
#include "tests/entity/CollisionTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

class ShapedPoint : public KCollisionPoint {};

struct Sphere {
    KVector3 Centre;
    float Radius;
    bool Blocks;
};

struct Move {
    KVector3 From, To;
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const KVector3& a, const KVector3& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// A fixed scene with a few hand-made traps and a deterministic spread of the rest.
std::vector<Sphere> Scene()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Sphere> spheres = {
        {{1.0f, 0.0f, 0.0f}, 0.25f, false}, {{2.0f, 0.0f, 0.0f}, 0.25f, true},   {{nan, 0.0f, 0.0f}, 0.25f, true},
        {{3.0f, inf, 0.0f}, 0.25f, true},   {{0.0f, 0.0f, 0.0f}, 0.5f, false},  {{1.5f, 0.3f, 0.0f}, 0.05f, false},
    };
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 60; ++i)
        spheres.push_back({{4.0f * next(), next() - 0.5f, next() - 0.5f}, 0.02f + 0.08f * next(), next() < 0.3f});
    return spheres;
}

std::vector<Move> Moves()
{
    std::vector<Move> moves = {
        {{-1.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},   // through passing and blocking spheres
        {{0.1f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}},    // starting inside one
        {{1.0f, 0.3f, 0.0f}, {2.0f, 0.3f, 0.0f}},    // grazing
        {{2.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}},    // away from everything
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},    // no move at all
    };
    uint32_t seed = 777u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 200; ++i)
        moves.push_back({{4.0f * next(), next() - 0.5f, next() - 0.5f}, {4.0f * next(), next() - 0.5f, next() - 0.5f}});
    return moves;
}

struct Outcome {
    KVector3 End;
    std::vector<KCollisionContact> Contacts;
    std::vector<int> Others; // index of the sphere met, -1 for none
};

// Every move of a mover of the given kind through the scene built of plain or shaped points.
std::vector<Outcome> SweepAll(bool shaped, bool moverIsPoint)
{
    KCollisionRegistry::Destroy();
    std::vector<std::unique_ptr<KEntity>> owners;
    std::vector<KCollisionPoint*> points;
    for (const Sphere& sphere : Scene()) {
        auto owner = std::make_unique<KEntity>();
        auto* spatial = owner->AddComponent<KSpatialComponent>();
        spatial->Current.Position = sphere.Centre;
        KCollisionPoint* point = shaped ? new ShapedPoint() : new KCollisionPoint();
        point->Radius = sphere.Radius;
        point->Transform = &spatial->Transform;
        point->OnBlocks = sphere.Blocks ? &AlwaysBlocks : nullptr;
        points.push_back(point);
        owners.push_back(std::move(owner));
    }
    // A point mover grows every sphere by its radius; a box does not.
    KCollisionPoint pointMover;
    pointMover.Radius = 0.01f;
    KCollisionBox boxMover;
    KCollisionInterface* mover = moverIsPoint ? static_cast<KCollisionInterface*>(&pointMover) : &boxMover;
    std::vector<Outcome> outcomes;
    for (const Move& move : Moves()) {
        Outcome outcome;
        outcome.End = move.To;
        KArray<KCollisionContact> contacts;
        KCollisionRegistry::Instance().Sweep(move.From, outcome.End, mover, contacts);
        for (const KCollisionContact& contact : contacts) {
            outcome.Contacts.push_back(contact);
            int other = -1;
            for (size_t i = 0; i < points.size(); ++i)
                if (contact.Other == points[i])
                    other = int(i);
            outcome.Others.push_back(other);
        }
        outcomes.push_back(outcome);
    }
    for (KCollisionPoint* point : points)
        delete point;
    KCollisionRegistry::Destroy();
    return outcomes;
}

} // namespace

TEST(CollisionPointSweep, PlainPointsMeetWhatTheirShapesMeetBitForBit)
{
    for (bool moverIsPoint : {true, false}) {
        const std::vector<Outcome> plain = SweepAll(false, moverIsPoint);
        const std::vector<Outcome> shaped = SweepAll(true, moverIsPoint);
        ASSERT_EQ(plain.size(), shaped.size());
        int met = 0;
        for (size_t m = 0; m < plain.size(); ++m) {
            EXPECT_TRUE(SameBits(plain[m].End, shaped[m].End)) << "move " << m;
            ASSERT_EQ(plain[m].Contacts.size(), shaped[m].Contacts.size()) << "move " << m;
            for (size_t c = 0; c < plain[m].Contacts.size(); ++c) {
                const KCollisionContact& a = plain[m].Contacts[c];
                const KCollisionContact& b = shaped[m].Contacts[c];
                EXPECT_EQ(plain[m].Others[c], shaped[m].Others[c]) << "move " << m << " contact " << c;
                EXPECT_TRUE(SameBits(a.Point, b.Point) && SameBits(a.Normal, b.Normal) &&
                            SameBits(a.Fraction, b.Fraction))
                    << "move " << m << " contact " << c;
                met += plain[m].Others[c] >= 0 ? 1 : 0;
            }
        }
        // The scene is only a test if the moves meet things.
        EXPECT_GT(met, 50) << (moverIsPoint ? "point mover" : "other mover");
    }
}
