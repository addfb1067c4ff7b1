#include "UserInteraction.h"

#include "BatchInteraction.h"

#include <atomic>

namespace {

// A function-local static, so UI() also works from other static initialisers.
IUserInteraction &DefaultInteraction()
{
    static TBatchInteraction batch;
    return batch;
}

// nullptr means "nothing installed": the batch interaction answers.
std::atomic<IUserInteraction *> gInstalled{nullptr};

} // namespace

IUserInteraction &UI()
{
    IUserInteraction *installed = gInstalled.load();
    return installed ? *installed : DefaultInteraction();
}

void SetUserInteraction(IUserInteraction *interaction)
{
    gInstalled.store(interaction);
}

TScopedInteraction::TScopedInteraction(IUserInteraction &interaction)
    : FPrevious(gInstalled.exchange(&interaction))
{
}

TScopedInteraction::~TScopedInteraction()
{
    gInstalled.store(FPrevious);
}
