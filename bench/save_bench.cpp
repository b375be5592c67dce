// The save path's costs, each beside its baseline:
//   SaveOnMainThread/N     SaveController::Save() with N containers: flush, JSON snapshots, binary
//                          encoding, hand-over to the worker (what a frame pays at a save point)
//   MemcpySnapshot/N       a plain memcpy of as many bytes as that snapshot has
//   WorkerWrite/N          the worker's atomic write of the snapshot (temporary file, fsync, rename)
//   PlainWriteFsync/N      open + write + fsync + close of the same bytes over one file
//   SmallPbkdf2            the key and vector of Serializer::Encrypt (PBKDF2-HMAC-SHA1, 1000 rounds, 48 bytes)
//   OpenSslPbkdf2          the same by OpenSSL
//   SmallAesCbc/N          AES-256-CBC encryption of N bytes with padding, then decryption
//   EvpAesCbc/N            the same through OpenSSL's EVP
//   SmallBase64/N          Base64 of N bytes and back (EVP_EncodeBlock/EVP_DecodeBlock semantics)
//   EvpBase64/N            the same by OpenSSL
#include "bench/ScratchDataFolder.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/save/internal/SaveCrypto.h"
#include "engine/platform/DataFolder.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace Lumora;

namespace {

// Each benchmark folds part of its result into this volatile, so the compiler can't drop the
// measured work as unused.
volatile uint64_t sink = 0;

// The live save with n containers, each a level-index-like integer.
std::vector<uint8_t> Prepare(int n)
{
    // The controller is unloaded and its file deleted before Initialise, so that each call starts
    // without the containers of an earlier benchmark. Otherwise a run with 10 containers after one
    // with 1000 would measure the larger save.
    SaveController::Unload();
    Serializer::DeleteFileAtPDP(SaveController::SAVE_FILE_NAME);
    SaveController::Initialise(false, true, 0.0f);
    // For n = 1000 this makes key_0 to key_999 with values 0 to 6993.
    for (int i = 0; i < n; ++i)
        SaveController::GetSaveObject<SimpleIntSave>("key_" + std::to_string(i))->SetValue(i * 7);
    // The wait has to come between the save and the read below, because the worker writes the file
    // on its own time.
    SaveController::ForceSave();
    SaveController::WaitForPendingWrites();
    auto bytes = Engine::DataFolder::ReadFile(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

void SaveOnMainThread(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // No container changes between passes, so the save is marked as required by hand each
        // time.
        SaveController::MarkAsSaveIsRequired();
        SaveController::Save();
    }
    // Waiting outside the loop keeps the remaining disk time out of the measurement and lets the
    // last write finish before the file is read back.
    SaveController::WaitForPendingWrites();
    // The same snapshot size as the baseline copies.
    auto written = Engine::DataFolder::ReadFile(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    if (!written || written->size() != snapshot.size()) state.SkipWithError("snapshot size differs from the baseline's");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void MemcpySnapshot(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    // Allocated once before the loop, so that only the copy itself is timed.
    std::vector<uint8_t> copy(snapshot.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), snapshot.data(), snapshot.size());
        // Reading one byte from the middle makes the copy observable at almost no cost; the full
        // comparison waits until after the loop.
        sink = sink + copy[copy.size() / 2];
    }
    if (copy != snapshot) state.SkipWithError("copy differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void WorkerWrite(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    // A file of its own beside the save, so the live save file isn't overwritten.
    const std::string path = Serializer::PersistentDataPath() + "bench-atomic";
    for (auto _ : state) {
        if (!Engine::DataFolder::WriteFileAtomic(path, snapshot)) state.SkipWithError("write failed");
    }
    // ReadFile gives an optional, so a missing file compares unequal just as wrong content does.
    if (Engine::DataFolder::ReadFile(path) != snapshot) state.SkipWithError("file differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void PlainWriteFsync(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    const std::string path = Serializer::PersistentDataPath() + "bench-plain";
    for (auto _ : state) {
        // O_TRUNC rewrites the one file in place, without a temporary file or a rename. The gap to
        // WorkerWrite is therefore what replacing the file atomically costs.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The count is checked only after the close. A failed open gives -1, on which write also
        // returns -1, so the same check catches a failed open, a failed write and a short one.
        ssize_t n = ::write(fd, snapshot.data(), snapshot.size());
        ::fsync(fd);
        ::close(fd);
        if (n != static_cast<ssize_t>(snapshot.size())) state.SkipWithError("write failed");
    }
    if (Engine::DataFolder::ReadFile(path) != snapshot) state.SkipWithError("file differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}


namespace SaveCrypto = Internal::SaveCrypto;

const std::vector<uint8_t> PASSWORD = {'c', 'o', 'r', 'r', 'e', 'c', 't', ' ', 'h', 'o', 'r', 's', 'e'};

// SHA-1 yields 20 bytes per PBKDF2 block, so 48 bytes take three blocks (20 + 20 + 8), each with
// its own 1000 rounds.
void SmallPbkdf2(benchmark::State& state)
{
    uint8_t key[48];
    for (auto _ : state) {
        SaveCrypto::Pbkdf2HmacSha1(PASSWORD, Serializer::encryptionSalt, 1000, key);
        sink = sink + key[0];
    }
}

void OpenSslPbkdf2(benchmark::State& state)
{
    uint8_t key[48];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(PASSWORD.data()), static_cast<int>(PASSWORD.size()),
                               Serializer::encryptionSalt.data(), static_cast<int>(Serializer::encryptionSalt.size()),
                               1000, sizeof key, key);
        sink = sink + key[0];
    }
}

// Builds a repeatable plaintext: 7, 38, 69 and so on, wrapping from 255 at index 8 to 30 at index
// 9. As 31 is odd, all 256 byte values occur before the pattern repeats.
std::vector<uint8_t> Clear(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

// Both AES cases share this key and vector, so they encrypt identical input.
const uint8_t AES_KEY[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8_t AES_IV[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

void SmallAesCbc(benchmark::State& state)
{
    std::vector<uint8_t> clear = Clear(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> cipher = SaveCrypto::Aes256CbcEncrypt(AES_KEY, AES_IV, clear);
        std::optional<std::vector<uint8_t>> back = SaveCrypto::Aes256CbcDecrypt(AES_KEY, AES_IV, cipher);
        // A failed decryption adds 0 here and isn't reported as an error.
        sink = sink + cipher.back() + (back ? back->size() : 0);
    }
    // The clear bytes are counted once per pass although they are encrypted and decrypted, so the
    // rate is that of the round trip.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void EvpAesCbc(benchmark::State& state)
{
    std::vector<uint8_t> clear = Clear(static_cast<size_t>(state.range(0)));
    // Padding adds 1 to 16 bytes, a whole block when the size is already a multiple of 16: 64
    // bytes become 80. These buffers are reused over all passes, whereas SmallAesCbc receives new
    // vectors from each call.
    std::vector<uint8_t> cipher(clear.size() + 16), back(clear.size() + 16);
    for (auto _ : state) {
        int written = 0, last = 0, total = 0;
        // Creating and freeing the context is part of each pass; the second init switches the same
        // context from encryption to decryption.
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, AES_KEY, AES_IV);
        EVP_EncryptUpdate(context, cipher.data(), &written, clear.data(), static_cast<int>(clear.size()));
        EVP_EncryptFinal_ex(context, cipher.data() + written, &last);
        // Must be added up before the decryption overwrites both counts. For 64 bytes, the update
        // writes 64 and the final call 16, so total is 80.
        total = written + last;
        EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, AES_KEY, AES_IV);
        EVP_DecryptUpdate(context, back.data(), &written, cipher.data(), total);
        EVP_DecryptFinal_ex(context, back.data() + written, &last);
        EVP_CIPHER_CTX_free(context);
        sink = sink + cipher[static_cast<size_t>(total - 1)] + static_cast<size_t>(written + last);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void SmallBase64(benchmark::State& state)
{
    std::vector<uint8_t> bytes = Clear(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = SaveCrypto::Base64Encode(bytes);
        // Decoding a block keeps the bytes that stand for '=' padding: 64 bytes encode to 88
        // characters, which decode to 66 bytes.
        std::optional<std::vector<uint8_t>> back = SaveCrypto::Base64DecodeBlock(text);
        sink = sink + text.size() + (back ? back->size() : 0);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void EvpBase64(benchmark::State& state)
{
    std::vector<uint8_t> bytes = Clear(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The extra character is for the terminating zero that EVP_EncodeBlock writes but leaves
        // out of the length it returns.
        std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
        std::vector<uint8_t> back(static_cast<size_t>(length) / 4 * 3);
        int decoded = EVP_DecodeBlock(back.data(), reinterpret_cast<const unsigned char*>(text.data()), length);
        sink = sink + static_cast<size_t>(length + decoded);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(SaveOnMainThread)->Arg(10)->Arg(1000);
BENCHMARK(MemcpySnapshot)->Arg(10)->Arg(1000);
// Real time is used because a thread blocked in fsync uses hardly any CPU time, which would hide
// most of the cost.
BENCHMARK(WorkerWrite)->Arg(10)->Arg(1000)->UseRealTime();
BENCHMARK(PlainWriteFsync)->Arg(10)->Arg(1000)->UseRealTime();
BENCHMARK(SmallPbkdf2);
BENCHMARK(OpenSslPbkdf2);
BENCHMARK(SmallAesCbc)->Arg(64)->Arg(4096);
BENCHMARK(EvpAesCbc)->Arg(64)->Arg(4096);
BENCHMARK(SmallBase64)->Arg(64)->Arg(4096);
BENCHMARK(EvpBase64)->Arg(64)->Arg(4096);

} // namespace

int main(int argc, char** argv)
{
    // Declared first, so it exists before any benchmark touches the save and is destroyed last,
    // after the Unload below.
    const Bench::ScratchDataFolder folder("sudsfire-save-bench");
    // Log messages are swallowed so that they don't mix with the benchmark's report.
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SaveController::Unload();
    return 0;
}
