#include "platform/block_arena.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SPE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPE_ARENA_ASAN 1
#endif
#endif

#if defined(SPE_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define SPE_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SPE_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SPE_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define SPE_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

namespace {

constexpr std::size_t kBlockSize = std::size_t(1) << 20;
// The live count sits alone on the block's first cache line.
constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kAlignment = 16;
// Larger objects are rare; they go to the heap.
constexpr std::size_t kLargestObject = 16 * 1024;
// Empty blocks kept committed for the next copy; pages beyond go back.
constexpr std::size_t kCachedBlocks = 64;
// While a scope fills a block, its count is held up by this much, so that
// copies freed meanwhile cannot empty it.
constexpr std::int64_t kScopeBias = std::int64_t(1) << 40;

struct BlockHeader {
    std::atomic<std::int64_t> live;
};

std::atomic<char*> g_base{nullptr};
std::size_t g_size = 0;  // written once, before g_base

struct Region {
    std::mutex mutex;
    std::vector<char*> warm;  // committed pages, ready
    std::vector<char*> cold;  // pages given back; the range stays usable
    std::size_t fresh = 0;    // blocks never handed out start here
};

// Never destroyed: entities may be freed after static destructors ran.
Region& TheRegion()
{
    static Region* region = [] {
        auto* r = new Region;
        // Address space only; pages are committed block by block. Smaller
        // reservations where the address space is limited; none disables
        // the arena (every allocation then goes to the heap).
        for (std::size_t gib : {16, 4, 1}) {
            const std::size_t size = gib << 30;
            void* p = mmap(nullptr, size + kBlockSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED)
                continue;
            const auto address = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (address + kBlockSize - 1) & ~std::uintptr_t(kBlockSize - 1);
            g_size = size;
#if defined(SPE_ARENA_ASAN)
            // The leak checker must see the heap memory arena objects own.
            __lsan_register_root_region(reinterpret_cast<void*>(aligned), size);
#endif
            g_base.store(reinterpret_cast<char*>(aligned), std::memory_order_release);
            break;
        }
        return r;
    }();
    return *region;
}

thread_local TArenaScope* t_scope = nullptr;

char* AcquireBlock() noexcept
{
    Region& region = TheRegion();
    char* const base = g_base.load(std::memory_order_acquire);
    if (!base)
        return nullptr;
    char* block = nullptr;
    {
        std::lock_guard lock(region.mutex);
        if (!region.warm.empty()) {
            block = region.warm.back();
            region.warm.pop_back();
        } else if (!region.cold.empty()) {
            block = region.cold.back();
            region.cold.pop_back();
        } else if ((region.fresh + 1) * kBlockSize <= g_size) {
            block = base + region.fresh * kBlockSize;
            if (mprotect(block, kBlockSize, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            ++region.fresh;
        } else {
            return nullptr;
        }
    }
    // Under the address sanitizer the free parts of a block are poisoned, so
    // a use after free of an arena object is caught like a heap one.
    SPE_ARENA_UNPOISON(block, kHeaderSize);
    SPE_ARENA_POISON(block + kHeaderSize, kBlockSize - kHeaderSize);
    new (block) BlockHeader{kScopeBias};
    return block;
}

void ReleaseBlock(char* block) noexcept
{
    Region& region = TheRegion();
    std::lock_guard lock(region.mutex);
    if (region.warm.size() < kCachedBlocks) {
        region.warm.push_back(block);
        return;
    }
    madvise(block, kBlockSize, MADV_DONTNEED);
    region.cold.push_back(block);
}

BlockHeader* HeaderOf(const void* p, char* base) noexcept
{
    const std::size_t offset = std::size_t(static_cast<const char*>(p) - base) & ~(kBlockSize - 1);
    return reinterpret_cast<BlockHeader*>(base + offset);
}

}  // namespace

bool IsArenaPointer(const void* p) noexcept
{
    char* const base = g_base.load(std::memory_order_acquire);
    const auto c = static_cast<const char*>(p);
    return base && c >= base && std::size_t(c - base) < g_size;
}

void* ArenaAllocate(std::size_t size)
{
    if (TArenaScope* scope = t_scope)
        if (void* p = scope->Allocate(size))
            return p;
    return ::operator new(size);
}

void ArenaFree(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (!IsArenaPointer(p)) {
        ::operator delete(p);
        return;
    }
    SPE_ARENA_POISON(p, size);
    (void)size;
    BlockHeader* header = HeaderOf(p, g_base.load(std::memory_order_relaxed));
    if (header->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseBlock(reinterpret_cast<char*>(header));
}

TArenaScope::TArenaScope() : outer_(t_scope)
{
    t_scope = this;
}

TArenaScope::~TArenaScope()
{
    LeaveBlock();
    t_scope = outer_;
}

void* TArenaScope::Allocate(std::size_t size) noexcept
{
    if (size == 0 || size > kLargestObject)
        return nullptr;
    size = (size + kAlignment - 1) & ~(kAlignment - 1);
    if (!block_ || used_ + size > kBlockSize) {
        LeaveBlock();
        block_ = AcquireBlock();
        if (!block_)
            return nullptr;
        used_ = kHeaderSize;
        made_ = 0;
    }
    void* p = block_ + used_;
    SPE_ARENA_UNPOISON(p, size);
    used_ += size;
    ++made_;
    return p;
}

// Swaps the scope's hold for the count of objects made in the block (those
// already freed have taken themselves off).
void TArenaScope::LeaveBlock() noexcept
{
    if (!block_)
        return;
    auto* header = reinterpret_cast<BlockHeader*>(block_);
    block_ = nullptr;
    const std::int64_t change = made_ - kScopeBias;
    if (header->live.fetch_add(change, std::memory_order_acq_rel) + change == 0)
        ReleaseBlock(reinterpret_cast<char*>(header));
}

std::size_t ArenaBlocksInUse() noexcept
{
    Region& region = TheRegion();
    std::lock_guard lock(region.mutex);
    return region.fresh - region.warm.size() - region.cold.size();
}

}  // namespace platform
