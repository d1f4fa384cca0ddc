/*
 * Exercises an allocator that packs small objects into shared blocks while a TArenaScope is open
 * on the calling thread and otherwise takes memory from the heap. Objects are freed one by one
 * with their size, and a block goes back once its scope has ended and its last object is freed.
 * The count of blocks in use is shared between tests, so each test that checks it compares with
 * the value at its start. Filling objects with known bytes shows whether two of them were ever
 * given the same memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/block_arena.h"

using namespace platform;

namespace {

// Carries the size along with the pointer because ArenaFree has to be told it.
struct Filled {
    void* p;
    std::size_t size;
    unsigned char byte;
};

void Fill(Filled& f)
{
    std::memset(f.p, f.byte, f.size);
}

bool Intact(const Filled& f)
{
    const auto* c = static_cast<const unsigned char*>(f.p);
    for (std::size_t i = 0; i < f.size; ++i)
        if (c[i] != f.byte)
            return false;
    return true;
}

}  // namespace

TEST(BlockArena, OutsideAScopeEverythingComesFromTheHeap)
{
    void* p = ArenaAllocate(100);
    EXPECT_FALSE(IsArenaPointer(p));
    ArenaFree(p, 100);
    // Freeing null is allowed and does nothing that a caller has to guard against.
    ArenaFree(nullptr, 0);
}

TEST(BlockArena, AScopeLaysObjectsOutInOrderAndLargeOnesGoToTheHeap)
{
    const std::size_t before = ArenaBlocksInUse();
    void* a = nullptr;
    void* b = nullptr;
    void* large = nullptr;
    {
        TArenaScope scope;
        a = ArenaAllocate(104);
        b = ArenaAllocate(24);
        large = ArenaAllocate(64 * 1024);
    }
    ASSERT_TRUE(IsArenaPointer(a));
    // 104 is rounded up to the next multiple of 16, which is 112, so b starts there.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 112);  // 16-byte steps
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
    EXPECT_FALSE(IsArenaPointer(large));
    // Both small objects share one block, and the large one, being on the heap, adds none.
    EXPECT_EQ(ArenaBlocksInUse(), before + 1);
    ArenaFree(a, 104);
    EXPECT_EQ(ArenaBlocksInUse(), before + 1);
    ArenaFree(b, 24);
    EXPECT_EQ(ArenaBlocksInUse(), before);
    ArenaFree(large, 64 * 1024);
}

// Objects freed while their scope still fills the block must not hand the
// block back: the scope's next objects would then share it with a later
// scope's.
TEST(BlockArena, FreesDuringTheScopeKeepTheBlock)
{
    const std::size_t before = ArenaBlocksInUse();
    std::vector<Filled> kept;
    {
        TArenaScope scope;
        for (int i = 0; i < 50; ++i) {
            void* temporary = ArenaAllocate(200);
            // On the first turn this frees the only object in the block, so a count of live
            // objects alone would drop to zero while the scope still has objects to place there.
            ArenaFree(temporary, 200);
            kept.push_back({ArenaAllocate(96), 96, static_cast<unsigned char>(i)});
            Fill(kept.back());
        }
    }
    std::vector<Filled> later;
    {
        // Had the first scope's block been handed back early, this scope could receive it and
        // write 0xEE over the kept objects.
        TArenaScope other;
        for (int i = 0; i < 50; ++i) {
            later.push_back({ArenaAllocate(96), 96, 0xEE});
            Fill(later.back());
        }
    }
    for (const Filled& f : kept)
        EXPECT_TRUE(Intact(f));
    for (Filled& f : kept)
        ArenaFree(f.p, f.size);
    for (Filled& f : later)
        ArenaFree(f.p, f.size);
    EXPECT_EQ(ArenaBlocksInUse(), before);
}

// Copies of several megabytes span blocks; freeing them in any order, from
// another thread, hands every block back, and the next copy reuses them.
TEST(BlockArena, BlocksComeBackWhateverTheOrderAndThread)
{
    const std::size_t before = ArenaBlocksInUse();
    for (int round = 0; round < 3; ++round) {
        std::vector<Filled> objects;
        {
            TArenaScope scope;
            // Sizes run from 24 to 184 bytes (24 + 8 * 20) and average about 104, so 40,000
            // objects take over 4 MB.
            for (int i = 0; i < 40000; ++i) {
                objects.push_back({ArenaAllocate(std::size_t(24 + (i % 9) * 20)), std::size_t(24 + (i % 9) * 20),
                                   static_cast<unsigned char>(i * 7)});
                Fill(objects.back());
            }
        }
        EXPECT_GT(ArenaBlocksInUse(), before + 2);
        // Checked before the worker starts: a failed ASSERT returns from the test, and destroying
        // a thread that was not joined would end the process.
        for (const Filled& f : objects)
            ASSERT_TRUE(Intact(f));
        std::vector<Filled> odd, even;
        // Neighbouring objects go to different lists, so both threads free objects out of the same
        // blocks at the same time.
        for (std::size_t i = 0; i < objects.size(); ++i)
            (i % 2 ? odd : even).push_back(objects[i]);
        std::thread worker([&] {
            for (Filled& f : odd)
                ArenaFree(f.p, f.size);
        });
        for (auto it = even.rbegin(); it != even.rend(); ++it)
            ArenaFree(it->p, it->size);
        // The worker may hold the last object of a block, so the count is meaningful only after
        // the join.
        worker.join();
        EXPECT_EQ(ArenaBlocksInUse(), before) << "round " << round;
    }
}

TEST(BlockArena, ScopesNestAndEndOnTheirOwnThread)
{
    void* inner = nullptr;
    void* afterInner = nullptr;
    void* fromOtherThread = nullptr;
    {
        TArenaScope outer;
        {
            TArenaScope nested;
            inner = ArenaAllocate(64);
        }
        afterInner = ArenaAllocate(64);
        // The new thread has no scope of its own, and the outer one open on this thread does not
        // reach it, so its object comes from the heap.
        std::thread([&] { fromOtherThread = ArenaAllocate(64); }).join();
    }
    EXPECT_TRUE(IsArenaPointer(inner));
    EXPECT_TRUE(IsArenaPointer(afterInner));
    // Each scope fills its own block.
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(inner) >> 20, reinterpret_cast<std::uintptr_t>(afterInner) >> 20);
    EXPECT_FALSE(IsArenaPointer(fromOtherThread));
    void* outside = ArenaAllocate(64);
    EXPECT_FALSE(IsArenaPointer(outside));
    // One call frees arena and heap objects alike; the caller need not know which kind it holds.
    for (void* p : {inner, afterInner, fromOtherThread, outside})
        ArenaFree(p, 64);
}
