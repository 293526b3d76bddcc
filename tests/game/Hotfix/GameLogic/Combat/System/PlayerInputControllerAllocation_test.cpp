/*
 * Replaces the program's global allocation operators so a test can check that repeated input reads
 * touch the heap zero times. The replaced new forms go through one helper, which bumps an atomic
 * counter while a flag is on, and the delete forms hand the memory to std::free. The test builds a
 * match, makes one read outside the count, then turns the flag on around a hundred further reads
 * and compares the counter with 0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "tests/support/combat_fixture.h"

// Counts the allocations of this process while counting is on.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the check below would take for exhausted memory, so an
    // empty request asks for one byte.
    size = size == 0 ? 1 : size;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at alignment 32 become 64. Memory from either branch can go to std::free, which is
    // why the delete forms can ignore their alignment argument.
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
}  // namespace

// Every form, so that nothing reaches the sanitizer's own allocator and comes back here.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
// The nothrow forms report failure as null. The bad_alloc from Allocate has to be caught here,
// since leaving a noexcept function would end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class InputAllocations : public CombatTest {};

TEST_F(InputAllocations, GetInputDataAllocatesNothingAfterTheFirstCall) {
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    for (int id = 2; id <= 8; ++id)
        Seat(id, 1001, CombatCamp::Camp2);
    std::shared_ptr<PlayerInputController> pc;
    controllerFor = [&](int id) -> std::shared_ptr<IInputController> {
        if (id != 1)
            return nullptr;
        pc = std::make_shared<PlayerInputController>(std::make_shared<PlayerInput>());
        return pc;
    };
    Build(1);
    // Seven opponents in range but behind, so both aims scan all of them.
    for (int id = 2; id <= 8; ++id)
        Build(id, {static_cast<float>(id - 5), 0.f, -3.f});
    CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
    // The stick points to +z while the opponents stand at z = -3, so no lock replaces the raw
    // value and its length stays 0.6.
    engine().Input().SetControl(engine().Input().ScreenPadId(), "right-stick",
                                glm::vec2(0.f, 0.6f));
    Frame();
    InputData first = pc->GetInputData();
    EXPECT_NEAR(first.ShotJoy.y, 0.6f, 1e-4f);
    // Nothing but the reads may run while the flag is on, because a gtest check could allocate and
    // be counted too.
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i)
        first = pc->GetInputData();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_NEAR(first.SkillJoy.y, 0.6f, 1e-4f);
}

}  // namespace
