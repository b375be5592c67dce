/*
 * Boils the state a run has reached down to one 64-bit hash and one hash for each of its parts, so
 * that two runs can be compared and the part where they differ can be named. Values go through Mix
 * into two hashes at once: EndPart closes a part while the whole runs on, so the order of the
 * feeds belongs to the result. Taking the hash is not passive, since a loaded save is written out
 * first. BodyTrace walks the same bodies in the same order but prints their poses instead of
 * hashing them.
 */
#include "game/bot/StateHash.h"

#include "core/currency/CurrenciesController.h"
#include "core/save/SaveController.h"
#include "core/save/Serializer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/bot/Fnv64.h"
#include "game/level/LevelController.h"
#include "game/session/GameController.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

// Feeds the whole hash and the part being hashed alike, so that the whole stays one stream over every part.
struct Mix
{
    Fnv64 whole, part;

    void Float(float f) { whole.Float(f), part.Float(f); }
    void Int(int64_t v) { whole.Int(v), part.Int(v); }
    void Text(const std::string& t) { whole.Text(t), part.Text(t); }
    void Bytes(const void* data, size_t size) { whole.Bytes(data, size), part.Bytes(data, size); }
    // The part's hash; the next part starts afresh.
    uint64_t EndPart()
    {
        uint64_t h = part.h;
        part = Fnv64{};
        return h;
    }
};

// Hands the visitor seven floats per body: position x, y, z, then rotation x, y, z, w. The list
// lives only for the call, so a visitor must use the values up and not keep the list.
template <typename Visit>
void ForEachBody(Scene& scene, Visit visit)
{
    for (GameObject* root : scene.GetRootGameObjects())
        for (Rigidbody* body : root->GetComponentsInChildren<Rigidbody>(true)) {
            Vector3 p = body->transform()->position();
            Quaternion q = body->transform()->rotation();
            visit(*body, std::initializer_list<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
}

void MixBodies(Mix& fnv, Scene& scene)
{
    ForEachBody(scene, [&fnv](Rigidbody&, std::initializer_list<float> pose) {
        for (float f : pose)
            fnv.Float(f);
    });
}

bool Shown(const std::type_info& page)
{
    UIController* ui = UIController::Instance();
    if (!ui) return false;
    // Pages are matched by exact dynamic type, so a class derived from the wanted page would not
    // be found. A missing controller or page counts as not shown.
    for (const Ref<UIPage>& p : ui->pages)
        if (p && typeid(*p.Get()) == page) return p->IsPageDisplayed();
    return false;
}

// Both tables follow the order of the list in operator[], with the whole at index 0; a new part
// needs its place in all three and a higher COUNT.
constexpr const char* PART_NAMES[StateHashParts::COUNT] = {"state", "bodies", "session", "coins", "save"};
constexpr const char* PART_DESCRIPTIONS[StateHashParts::COUNT] = {"the state hash", "the rigid bodies' poses",
                                                                  "the session (scene, level, stage, pages)",
                                                                  "the coin balance", "the save bytes"};

} // namespace

const char* StateHashParts::Name(int part)
{
    return PART_NAMES[part];
}

const char* StateHashParts::Description(int part)
{
    return PART_DESCRIPTIONS[part];
}

uint64_t& StateHashParts::operator[](int part)
{
    // The index must lie in 0 to COUNT - 1. Index 2, for example, reaches `session` here and
    // "session" in PART_NAMES.
    uint64_t* parts[COUNT] = {&state, &bodies, &session, &coins, &save};
    return *parts[part];
}

StateHashParts StateHashOfParts()
{
    StateHashParts parts;
    Mix fnv;
    MixBodies(fnv, SceneManager::GetActiveScene());
    MixBodies(fnv, SceneManager::persistentScene());
    parts.bodies = fnv.EndPart();

    fnv.Text(SceneManager::GetActiveScene().name());
    // -1 stands for a missing controller, so that it hashes differently from level or stage 0.
    fnv.Int(GameController::instance ? GameController::LevelIndex() : -1);
    fnv.Int(GameController::IsGameActive());
    fnv.Int(LevelController::instance ? LevelController::instance->CurrentStageIndex : -1);
    for (const std::type_info* page :
         {&typeid(UIMainMenu), &typeid(UIGame), &typeid(UIComplete), &typeid(UIGameOver)})
        fnv.Int(Shown(*page));
    parts.session = fnv.EndPart();

    fnv.Int(SaveController::IsSaveLoaded() ? CurrenciesController::Get(Currency::Type::Money) : -1);
    parts.coins = fnv.EndPart();

    if (SaveController::IsSaveLoaded()) {
        SaveController::ForceSave();
        GlobalSave save = SaveController::GetGlobalSave();
        // `save` is a copy, so clearing the exit time leaves the live save alone.
        save.lastExitTime = DateTime{};
        std::vector<uint8_t> bytes =
            SerializerTraits<GlobalSave>::EncodeBinary(save, Serializer::libraryName);
        fnv.Bytes(bytes.data(), bytes.size());
    }
    // Closed outside the condition: without a loaded save this part is the hash of no input, and
    // the whole is still complete.
    parts.save = fnv.EndPart();
    parts.state = fnv.whole.h;
    return parts;
}

uint64_t StateHash()
{
    return StateHashOfParts().state;
}

std::string BodyTrace(int frame)
{
    std::string text;
    auto line = [&text, frame](Rigidbody& body, std::initializer_list<float> pose) {
        text += std::to_string(frame) + " " + body.gameObject()->name;
        for (float f : pose) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            // A space, eight hex digits and the terminator take 10 of the 12 bytes; 1.0f comes out
            // as " 3f800000". Printing the bits shows differences that rounded decimals would
            // hide.
            char hex[12];
            std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(bits));
            text += hex;
        }
        text += '\n';
    };
    ForEachBody(SceneManager::GetActiveScene(), line);
    ForEachBody(SceneManager::persistentScene(), line);
    return text;
}

std::string StateHashText(uint64_t hash)
{
    return Fnv64::Hex(hash);
}

} // namespace Lumora::Sudsfire
