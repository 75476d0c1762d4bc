// The application's entity list: the deferred deletion sweep after every game
// step, destroying everything, showing and hiding.
#include "core/KApplication.h"
#include "core/KTaskList.h"
#include "entity/KEntityList.h"
#include "render/KRenderInstance.h"
#include "render/KRenderer.h"
#include "tests/entity/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fills a KEntityList with Critters and reads the results from the surviving names and from the
// log that entities write to as they update and die. The fixtures build on one another: the plain
// one holds a list, the group one adds a renderer group for drawn instances, and the application
// one registers a KApplication with its own list. The tick registry and the log are shared between
// tests, so SetUp resets both. Teardown destroys entities first and the singletons they are
// registered with afterwards.
class EntityListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTickRegistry::Destroy();
        EntityLog().clear();
    }
    void TearDown() override
    {
        // The list is a member and would outlive this call, so it is emptied here, while the
        // registry its entities unregister from still exists.
        List.DestroyAll();
        KTickRegistry::Destroy();
    }

    // The list takes over the new critter and destroys it later. With deletable false there is no
    // delete component to mark, so the value of marked is ignored.
    Critter* Add(const char* name, bool marked, bool deletable = true)
    {
        auto* critter = new Critter(name, deletable);
        if (critter->Deletion)
            critter->Deletion->Marked = marked;
        List.Add(critter);
        return critter;
    }
    std::vector<std::string> Names() const
    {
        // The cast holds only while everything put in the list is a Critter or derives from it, as
        // Spawner does.
        std::vector<std::string> names;
        for (int i = 0; i < List.Count(); ++i)
            names.push_back(static_cast<Critter*>(List[i])->Name);
        return names;
    }

    KEntityList List;
};

TEST_F(EntityListTest, TheSweepDestroysMarkedEntitiesKeepingTheOrderOfTheRest)
{
    // Entities are named by their index, so \".xx.\" marks 1 and 2 and must leave 0 and 3. The
    // neighbouring marks catch a sweep that skips the entity after one it removed.
    struct Case {
        const char* Marks; // one letter per entity: x marked, . kept
        std::vector<std::string> Survivors;
    } cases[] = {
        {"..", {"0", "1"}},
        {"xx", {}},
        {".xx.", {"0", "3"}},
        {"x.x.x", {"1", "3"}},
        {"..xxx", {"0", "1"}},
        {"xxx..", {"3", "4"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; c.Marks[i]; ++i)
            Add(std::to_string(i).c_str(), c.Marks[i] == 'x');
        List.SweepDeleted();
        EXPECT_EQ(c.Survivors, Names()) << c.Marks;
        // Clears the survivors so that the next row's indexes start again in an empty list.
        List.DestroyAll();
    }
}

TEST_F(EntityListTest, AnEntityWithoutADeleteComponentSurvivesEverySweep)
{
    Add("keeper", false, false);
    Add("doomed", true);
    List.SweepDeleted();
    // The second sweep checks that the keeper stays and that the doomed entity is not destroyed
    // twice: the log must still hold a single line.
    List.SweepDeleted();
    EXPECT_EQ(std::vector<std::string>{"keeper"}, Names());
    EXPECT_EQ(std::vector<std::string>{"doomed.destroyed"}, EntityLog());
}

// Debris left behind by a dying entity: created from its destructor, during the sweep.
class Spawner : public Critter {
public:
    Spawner(KEntityList& list) : Critter("spawner"), List(list) { Deletion->Marked = true; }
    // Runs from inside SweepDeleted, so the list grows while it is being swept. The debris is not
    // marked.
    ~Spawner() override { List.Add(new Critter("debris")); }
    KEntityList& List;
};

// The sweep must cope with the addition and still reach the marked entity after the spawner.
TEST_F(EntityListTest, AnEntityCreatedWhileTheSweepDestroysAnotherJoinsTheList)
{
    Add("a", false);
    List.Add(new Spawner(List));
    Add("b", true);
    List.SweepDeleted();
    EXPECT_EQ((std::vector<std::string>{"a", "debris"}), Names());
}

TEST_F(EntityListTest, DestroyAllEmptiesTheListInOrderAndUnregistersEveryEntity)
{
    Add("a", false);
    // Has no delete component, so a sweep would keep it; DestroyAll must take it all the same.
    Add("b", true, false);
    Add("c", false);
    List.DestroyAll();
    EXPECT_EQ(0, List.Count());
    EXPECT_EQ((std::vector<std::string>{"a.destroyed", "b.destroyed", "c.destroyed"}), EntityLog());
    EXPECT_EQ(0, KTickRegistry::Instance().Count(KTickGameStep));
}

class EntityGroupTest : public EntityListTest {
protected:
    void SetUp() override
    {
        EntityListTest::SetUp();
        Group = KRenderer::Instance().CreateGroup(KName("World Objects"));
    }
    void TearDown() override
    {
        // Entities go before the renderer, because destroying them takes their instances out of
        // its group.
        EntityListTest::TearDown();
        KRenderer::Destroy();
    }
    // Gives the critter the stated number of instances in the group, each with the critter as its
    // delegate.
    Critter* AddDrawn(const char* name, int instances)
    {
        auto* critter = new Critter(name, true, Group->Name);
        for (int i = 0; i < instances; ++i)
            critter->Renderable->AddInstance(nullptr, critter, Group->Name);
        List.Add(critter);
        return critter;
    }
    KRenderGroup* Group = nullptr;
};

TEST_F(EntityGroupTest, DestroyingAnEntityTakesItsInstancesOutOfTheirGroup)
{
    AddDrawn("a", 2);
    Critter* b = AddDrawn("b", 3);
    ASSERT_EQ(5u, Group->Items.size());
    // The cast to KParamSource makes both sides the same base pointer, which in a class with
    // several bases may differ from the address of the critter.
    EXPECT_EQ(static_cast<KParamSource*>(b), b->Renderable->Instances[0]->Delegate);
    b->Deletion->Marked = true;
    List.SweepDeleted();
    // Of 2 + 3 instances, the three of the destroyed entity are gone.
    EXPECT_EQ(2u, Group->Items.size());
    List.DestroyAll();
    EXPECT_TRUE(Group->Items.empty());
}

TEST_F(EntityGroupTest, SetVisibleReachesEveryInstanceOfEveryEntity)
{
    Critter* a = AddDrawn("a", 2);
    // Gets no instances from Add, so SetVisible has to pass over it and go on to the next entity.
    Add("undrawn", false);
    Critter* c = AddDrawn("c", 1);
    List.SetVisible(false);
    for (Critter* critter : {a, c})
        for (KRenderInstance* instance : critter->Renderable->Instances)
            EXPECT_FALSE(instance->Visible);
    List.SetVisible(true);
    EXPECT_TRUE(a->Renderable->Instances[1]->Visible);
}

class ApplicationEntityTest : public EntityListTest {
protected:
    void SetUp() override
    {
        EntityListTest::SetUp();
        KApplication::Register(&App);
    }
    void TearDown() override
    {
        // The application keeps its own list, which the base TearDown does not empty. It must go
        // before the registrations are dropped and the tick registry is destroyed.
        App.DestroyAllEntities();
        KApplication::Register(nullptr);
        KTaskList::Destroy();
        EntityListTest::TearDown();
    }
    KApplication App;
};

TEST_F(ApplicationEntityTest, AnEntityMarkedDuringAStepIsGoneAfterThatStepOnly)
{
    auto* dying = new Critter("dying");
    dying->DieInStep = true;
    App.AddEntity(dying);
    App.AddEntity(new Critter("living"));
    App.TickStep = 1.0f / 60.0f;
    App.Tick();
    EXPECT_EQ(1, App.GetEntities().Count());
    // It was stepped in the step that marked it, and swept only after the
    // whole pass (equal priorities may tick in either order).
    ASSERT_EQ(3u, EntityLog().size());
    EXPECT_EQ("dying.destroyed", EntityLog()[2]);
    EXPECT_NE(EntityLog().end(), std::find(EntityLog().begin(), EntityLog().end(), "dying.Update2"));
}

TEST_F(ApplicationEntityTest, ReturningToTitleDestroysEveryEntity)
{
    // Made without a delete component, so an ordinary sweep could not have removed it; an empty
    // list shows that the title screen clears everything.
    App.AddEntity(new Critter("a", false));
    App.AddEntity(new Critter("b"));
    App.ReturnToTitle();
    EXPECT_EQ(0, App.GetEntities().Count());
}

} // namespace
