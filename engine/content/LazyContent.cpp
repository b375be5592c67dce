#include "engine/content/LazyContent.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace Engine::LazyContent {

namespace {
std::vector<Maker*>& Makers()
{
    // Never destroyed: textures and clips held by other statics leave the list after main returns.
    static auto* makers = new std::vector<Maker*>();
    return *makers;
}

/// One piece from the first maker that has one; false when none has.
bool MakeOne()
{
    std::vector<Maker*>& makers = Makers();
    while (!makers.empty()) {
        Maker* first = makers.front();
        // A maker with nothing left takes itself off; one that forgot to is dropped here.
        if (first->MakeNext()) return true;
        if (!makers.empty() && makers.front() == first) makers.erase(makers.begin());
    }
    return false;
}
} // namespace

void Add(Maker* maker)
{
    std::vector<Maker*>& makers = Makers();
    if (maker && std::find(makers.begin(), makers.end(), maker) == makers.end()) makers.push_back(maker);
}

void Remove(Maker* maker)
{
    std::vector<Maker*>& makers = Makers();
    makers.erase(std::remove(makers.begin(), makers.end(), maker), makers.end());
}

int MakeSome(double budgetSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    int made = 0;
    do {
        if (!MakeOne()) break;
        ++made;
    } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < budgetSeconds);
    return made;
}

void MakeAll()
{
    while (MakeOne()) {
    }
}

int waiting()
{
    return static_cast<int>(Makers().size());
}

} // namespace Engine::LazyContent
