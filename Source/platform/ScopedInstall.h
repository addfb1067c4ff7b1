#pragma once
// Something installed process-wide for the lifetime of one object (the user interaction, the disk
// that saves go to, the secret store, the opener of web addresses), and whatever was installed
// before put back when the object goes, also when an error leaves the scope. A test installs its
// recorder this way, so one that fails half-way cannot leave it behind for the next.

#include <atomic>
#include <utility>

namespace ScopedInstallDetail {

// A plain variable: exchanged and put back by assignment.
template <typename T>
struct TSlot
{
    using TValue = T;
    static T Exchange(T &slot, T value) { return std::exchange(slot, std::move(value)); }
    static void Put(T &slot, T value) { slot = std::move(value); }
};

// An atomic one: exchanged in one step, for a slot that other threads read.
template <typename T>
struct TSlot<std::atomic<T>>
{
    using TValue = T;
    static T Exchange(std::atomic<T> &slot, T value) { return slot.exchange(value); }
    static void Put(std::atomic<T> &slot, T value) { slot.store(value); }
};

} // namespace ScopedInstallDetail

// Puts value into slot (a plain variable or a std::atomic) for the lifetime of this object, then
// puts back what the slot held before. Installers nest: each puts back the one it found.
template <typename Slot>
class TScopedInstall
{
    using TTraits = ScopedInstallDetail::TSlot<Slot>;

public:
    using TValue = typename TTraits::TValue;

    TScopedInstall(Slot &slot, TValue value) : FSlot(slot), FPrevious(TTraits::Exchange(slot, std::move(value))) {}
    ~TScopedInstall() { TTraits::Put(FSlot, std::move(FPrevious)); }
    TScopedInstall(const TScopedInstall &) = delete;
    TScopedInstall &operator=(const TScopedInstall &) = delete;

private:
    Slot &FSlot;
    TValue FPrevious;
};
