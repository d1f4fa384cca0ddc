// Bulk allocation for objects copied together and usually released
// together (a whole drawing's entities, the clipboard's copies).
//
// While a TArenaScope is alive on a thread, ArenaAllocate on that thread
// bumps through 1 MiB blocks of one reserved address range: no per-object
// heap bookkeeping, and the copies lie in memory in the order they were
// made. Each block counts its live objects; when the scope has left it and
// its last object is freed, the block goes back to a small cache of
// committed blocks (or its pages to the system). ArenaFree takes any pointer
// ArenaAllocate returned, arena or not, from any thread.
#pragma once

#include <cstddef>

namespace platform {

// From the current scope's block, or from the heap outside a scope (also
// for large sizes, or when the range is used up).
void* ArenaAllocate(std::size_t size);
// size: what was asked of ArenaAllocate (0 when not known).
void ArenaFree(void* p, std::size_t size = 0) noexcept;
// Whether p lies in the arena's range (false for heap pointers).
bool IsArenaPointer(const void* p) noexcept;

class TArenaScope {
public:
    TArenaScope();
    ~TArenaScope();
    TArenaScope(const TArenaScope&) = delete;
    TArenaScope& operator=(const TArenaScope&) = delete;

    // Bumps through this scope's own blocks; nullptr when it cannot.
    void* Allocate(std::size_t size) noexcept;

private:
    void LeaveBlock() noexcept;

    TArenaScope* outer_;
    char* block_ = nullptr;
    std::size_t used_ = 0;
    long long made_ = 0;  // objects placed in block_
};

// Blocks holding live objects or filled by an open scope.
std::size_t ArenaBlocksInUse() noexcept;

}  // namespace platform
