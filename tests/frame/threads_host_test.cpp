// Every export but the lifetime pair, from 16 threads at once, on keys,
// numbers and texts that all of them share and none writes: each thread's
// results must be those one thread alone gets, on both engines. The
// engines' results must agree too.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "loaded_library.h"

namespace {

// The 31 calls made twice give each thread 62, or 992 over all threads for each engine.
constexpr int kThreads = 16;
constexpr int kRounds = 2;
// At least two are needed, as key `i` is paired with key `(i + 1) % kKeys`: with three, messages
// go from 0 to 1, 1 to 2 and 2 to 0.
constexpr int kKeys = 3;

// The bytes of every record a call wrote, and its results.
using Result = std::vector<unsigned char>;

// Copies raw bytes, so the whole record must hold known values first; leftover stack bytes would
// differ between runs and look like a threading error.
template <class Record>
void Append(Result& result, const Record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    result.insert(result.end(), bytes, bytes + sizeof record);
}

// What an output record holds before a call writes it; the calls need not
// write the words above a number's count.
BigNumber Stale() {
    // Words that a call leaves alone then read 0x7E7E in every run and cannot make equal results
    // differ.
    BigNumber n;
    std::memset(&n, 0x7E, sizeof n);
    return n;
}

// The engine is chosen when the tables are built.
void UseEngine(bool portable) {
#ifdef _WIN32
    _putenv_s("VORNCRYPT_PORTABLE", portable ? "1" : "");
#else
    // The environment belongs to the whole process, so this may run only while no test thread
    // does; `Together` joins its threads before it returns.
    if (portable) {
        setenv("VORNCRYPT_PORTABLE", "1", 1);
    } else {
        unsetenv("VORNCRYPT_PORTABLE");
    }
#endif
}

// `SetUp` makes the secrets and registers the calls, `Derive` makes the public inputs for the
// current engine, and `Alone` and `Together` then run the same calls. The calls may only read the
// fixture; whatever they write must be local to them.
class ThreadsHost : public LoadedLibrary {
protected:
    void SetUp() override {
        LoadedLibrary::SetUp();
        // The fixed seed gives the same inputs in each run, so a failure can be repeated.
        std::mt19937 random(0x7ead);
        for (unsigned char& byte : data_) byte = static_cast<unsigned char>(random());
        for (int i = 0; i < kKeys; ++i) {
            d_[i] = Number(random);
            k_[i] = Number(random);
            m_[i] = Number(random);
        }
        // Registering a call does not run it. The lambdas read the fixture when called, so the
        // pair calls can be added before `Derive` has filled their inputs.
        AddChecksums();
        AddCooking();
        AddPairs();
    }
    void TearDown() override {
        // Frees the tables while the library is still loaded, and before the variable changes, so
        // that a later `Init` chooses its engine anew.
        VORNCRYPT_GET(VornCrypt_Quit)();
        UseEngine(false);
    }

    // 15 or 16 words, below 2^256; keys and one-time numbers count mod n.
    static BigNumber Number(std::mt19937& random) {
        BigNumber n{};
        n.word[0] = static_cast<uint16_t>(15 + random() % 2);
        // Setting the lowest bit keeps each word from being zero, so the top word counts and the
        // length in `word[0]` is exact.
        for (int i = 1; i <= n.word[0]; ++i) n.word[i] = static_cast<uint16_t>(random() | 1);
        return n;
    }

    // The public inputs the calls share: keys, messages and pairs made from
    // the secrets by this engine, one thread alone.
    void Derive() {
        // All public keys come first, because the message made for `i` is encoded to the next key.
        for (int i = 0; i < kKeys; ++i) {
            q_[i] = Stale();
            VORNCRYPT_GET(VornCrypt_MakePublicKey)(&q_[i], &d_[i]);
        }
        for (int i = 0; i < kKeys; ++i) {
            message_[i] = Stale();
            // A copy, since the call writes to it and `k_` is shared by all threads and still
            // needed for the signature.
            BigNumber e = k_[i];
            VORNCRYPT_GET(VornCrypt_EncodeSecret)(&q_[(i + 1) % kKeys], &message_[i], &e);
            pair_[i] = NumberPair{Stale(), Stale()};
            VORNCRYPT_GET(VornCrypt_Sign)(&d_[i], &k_[i], &m_[i], &pair_[i]);
        }
    }

    void AddChecksums() {
        // All six have one signature, so the 8-bit and 16-bit calls are handed full 32-bit values
        // too.
        for (auto* feed : {VORNCRYPT_GET(DoCRC8), VORNCRYPT_GET(VornCrypt_DoCRC8),
                           VORNCRYPT_GET(DoCRC16), VORNCRYPT_GET(VornCrypt_DoCRC16),
                           VORNCRYPT_GET(DoCRC32), VORNCRYPT_GET(VornCrypt_DoCRC32)}) {
            calls_.push_back([this, feed] {
                Result result;
                uint32_t crc = 0xFFFFFFFFu;
                // Each step continues from the last checksum, and all 256 are kept, so an error in
                // the middle shows even if a later step would cancel it.
                for (size_t i = 0; i + 4 <= sizeof data_; i += 4) {
                    uint32_t value;
                    std::memcpy(&value, data_ + i, sizeof value);
                    feed(value, &crc);
                    Append(result, crc);
                }
                return result;
            });
        }
        for (auto* feed : {VORNCRYPT_GET(DoCRCData), VORNCRYPT_GET(VornCrypt_DoCRCData)}) {
            calls_.push_back([this, feed] {
                Result result;
                // Lengths run 0, 37, 74 up to 592. As 37 leaves 5 modulo 16, the offsets go 0, 5,
                // 10, 15, 4 and so on through all 16 start positions. The last byte read lies well
                // inside `data_`.
                for (int32_t length = 0; length < 600; length += 37) {
                    uint32_t crc = 0;
                    feed(data_ + length % 16, &crc, length);
                    Append(result, crc);
                }
                return result;
            });
        }
        for (auto* feed : {VORNCRYPT_GET(DoCRCString), VORNCRYPT_GET(VornCrypt_DoCRCString)}) {
            calls_.push_back([feed] {
                uint32_t crc = 0x12345678u;
                feed(kText, &crc);
                Result result;
                Append(result, crc);
                return result;
            });
        }
    }

    void AddCooking() {
        for (auto* cook :
             {VORNCRYPT_GET(CookText), VORNCRYPT_GET(VornCrypt_CookText), VORNCRYPT_GET(CookKey)}) {
            calls_.push_back([cook] {
                char out[64];
                // The text is shorter than the buffer and all 64 bytes are compared, so bytes the
                // call does not write need a fixed value.
                std::memset(out, 0x7E, sizeof out);
                cook(out, kText, sizeof out);
                Result result;
                Append(result, out);
                return result;
            });
        }
        for (auto* user_crc : {VORNCRYPT_GET(CalcUserCRC), VORNCRYPT_GET(VornCrypt_CalcUserCRC)}) {
            calls_.push_back([user_crc] {
                Result result;
                Append(result, user_crc(kText));
                return result;
            });
        }
    }

    void AddPairs() {
        for (int i = 0; i < kKeys; ++i) {
            calls_.push_back([this, i] {
                BigNumber q = Stale();
                VORNCRYPT_GET(VornCrypt_MakePublicKey)(&q, &d_[i]);
                Result result;
                Append(result, q);
                return result;
            });
            calls_.push_back([this, i] {
                // `e` is this call's own copy, because `EncodeSecret` changes it.
                BigNumber message = Stale(), e = k_[i];
                VORNCRYPT_GET(VornCrypt_EncodeSecret)(&q_[i], &message, &e);
                BigNumber shared = Stale();
                // `message_[i]` was encoded to the next key, so that key's secret decodes it, not
                // `d_[i]`.
                VORNCRYPT_GET(VornCrypt_DecodeSecret)(&d_[(i + 1) % kKeys], &message_[i], &shared);
                Result result;
                Append(result, message);
                Append(result, e);
                Append(result, shared);
                return result;
            });
            for (auto* sign :
                 {VORNCRYPT_GET(VornCrypt_Sign), VORNCRYPT_GET(VornCrypt_EncodePublic)}) {
                calls_.push_back([this, i, sign] {
                    NumberPair pair{Stale(), Stale()};
                    sign(&d_[i], &k_[i], &m_[i], &pair);
                    Result result;
                    Append(result, pair);
                    return result;
                });
            }
            calls_.push_back([this, i] {
                BigNumber value = Stale();
                VORNCRYPT_GET(VornCrypt_DecodePublic)(&q_[i], &value, &pair_[i]);
                Result result;
                Append(result, value);
                // Checks the pair against its own value and then against the next key's, so both
                // outcomes of `Verify` are run by the threads.
                Append(result, VORNCRYPT_GET(VornCrypt_Verify)(&q_[i], &m_[i], &pair_[i]));
                Append(result,
                       VORNCRYPT_GET(VornCrypt_Verify)(&q_[i], &m_[(i + 1) % kKeys], &pair_[i]));
                return result;
            });
        }
        calls_.push_back([] {
            Result result;
            NumberPair pair;
            std::memset(&pair, 0x7E, sizeof pair);
            VORNCRYPT_GET(VornCrypt_PairBegin)(&pair);
            Append(result, pair);
            VORNCRYPT_GET(VornCrypt_PairEnd)(&pair);
            Append(result, pair);
            // Filled again so that what `Clear` writes is not mistaken for what `PairEnd` left.
            std::memset(&pair, 0x7E, sizeof pair);
            VORNCRYPT_GET(VornCrypt_Clear)(&pair);
            Append(result, pair);
            Append(result, VORNCRYPT_GET(AssembleKeys)(&pair, kPairText));
            Append(result, pair);
            return result;
        });
    }

    // Every call once, alone.
    std::vector<Result> Alone() const {
        std::vector<Result> results;
        for (const auto& call : calls_) results.push_back(call());
        return results;
    }

    // Each thread makes every call kRounds times, starting at a call of its
    // own, and counts the results that differ from those made alone.
    std::vector<int> Together(const std::vector<Result>& alone) const {
        // Each thread counts in its own element, so no lock is needed, and the test asserts only
        // after the threads have ended.
        std::vector<int> differing(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is captured by value because the loop goes on changing it; the rest is by
            // reference and outlives the threads, which are joined below.
            threads.emplace_back([&, t] {
                const size_t count = calls_.size();
                for (size_t n = 0; n < kRounds * count; ++n) {
                    // Thread 15 starts at call 15 and wraps after call 30, so different exports
                    // overlap in time.
                    const size_t i = (n + t) % count;
                    if (calls_[i]() != alone[i]) ++differing[t];
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        return differing;
    }

    // The bytes 0x80 and 0xFF are negative where `char` is signed, so the text calls are run on
    // those too.
    static constexpr const char* kText = "Threads Share This Text, 0123 abc\x7f\x80\xff!";
    static constexpr const char* kPairText =
        "0f567870a38acea4f9bf24d94ff37a0da527d041fb5c267651907caaa7c4d2"
        "10cff02d5f8bceeb3d49aca71b058a63f9c36821d77f46ddb53d249b93f9025771";

    unsigned char data_[1024];
    BigNumber d_[kKeys], k_[kKeys], m_[kKeys];
    // Rewritten by `Derive` for each engine, before the threads start, and only read after that.
    BigNumber q_[kKeys], message_[kKeys];
    NumberPair pair_[kKeys];
    std::vector<std::function<Result()>> calls_;
};

TEST_F(ThreadsHost, EveryExportGivesWhatItGivesAlone) {
    std::vector<Result> first_engine;
    for (const bool portable : {false, true}) {
        // Tables already built keep their engine, so they must go before the variable can have an
        // effect.
        VORNCRYPT_GET(VornCrypt_Quit)();
        UseEngine(portable);
        ASSERT_EQ(VORNCRYPT_GET(VornCrypt_Init)(), 0);
        Derive();
        const std::vector<Result> alone = Alone();
        const std::vector<int> differing = Together(alone);
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(differing[t], 0) << "thread " << t << (portable ? ", portable" : "");
        }
        if (first_engine.empty()) {
            first_engine = alone;
        } else {
            // The index tells which call differed: 0 to 9 are checksums, 10 to 14 cooking, 15 to
            // 29 five for each key, and 30 the calls on a lone pair.
            for (size_t i = 0; i < alone.size(); ++i) {
                EXPECT_TRUE(first_engine[i] == alone[i]) << "the engines differ in call " << i;
            }
        }
    }
}

}  // namespace
