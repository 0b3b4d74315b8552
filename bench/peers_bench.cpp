// The peers, through their own public APIs: OpenSSL's ECDSA and ECDH on the
// binary Koblitz curves sect233k1 and sect283k1, libsodium's Ed25519 and
// X25519, and zlib's crc32.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// Times signing, verification, key agreement and checksumming in OpenSSL, libsodium and zlib, with
// keys, contexts and input made ahead of each timed loop so that only the peer's own call is
// counted. The OpenSSL benchmarks take the curve by name and draw fresh keys from CurveKey, whose
// caller owns the key, tests it for null and frees it. The signature benchmarks share one fixed
// digest.
EVP_PKEY* CurveKey(const char* curve) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    return key;
}

// Eleven bytes are given and the other 21 are zero. ECDSA takes the array as a finished digest,
// while Ed25519 treats it as a message and hashes it itself.
const unsigned char kDigest[32] = {0x3d, 0x2c, 0x61, 0x3f, 1, 2, 3, 4, 5, 6, 7};

void EcdsaSign(benchmark::State& state, const char* curve) {
    EVP_PKEY* key = CurveKey(curve);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    // One initialised context serves every pass, so the loop times signatures and not the setup of
    // a context.
    if (key == nullptr || context == nullptr || EVP_PKEY_sign_init(context) != 1) {
        // An error set before the loop makes the range-for run no passes, so control drops to the
        // frees below, which accept null.
        state.SkipWithError("OpenSSL lacks this curve");
    }
    // Ample for a DER signature: on sect283k1 two integers of up to 36 bytes take 2 + 2 * (2 + 36)
    // = 78 bytes.
    unsigned char signature[160];
    for (auto _ : state) {
        // Goes in as the buffer's capacity and comes out as the signature's length, which varies
        // with DER, so it is set anew on each pass.
        size_t length = sizeof signature;
        if (EVP_PKEY_sign(context, signature, &length, kDigest, sizeof kDigest) != 1) {
            state.SkipWithError("sign failed");
        }
        benchmark::DoNotOptimize(signature);
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
}

void EcdsaVerify(benchmark::State& state, const char* curve) {
    EVP_PKEY* key = CurveKey(curve);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    unsigned char signature[160];
    size_t length = sizeof signature;
    // The order matters: the context first signs with the key, leaving the true length in length,
    // and is then switched to verification for the loop.
    if (key == nullptr || context == nullptr || EVP_PKEY_sign_init(context) != 1 ||
        EVP_PKEY_sign(context, signature, &length, kDigest, sizeof kDigest) != 1 ||
        EVP_PKEY_verify_init(context) != 1) {
        state.SkipWithError("OpenSSL lacks this curve");
    }
    for (auto _ : state) {
        if (EVP_PKEY_verify(context, signature, length, kDigest, sizeof kDigest) != 1) {
            state.SkipWithError("verify failed");
        }
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
}

void Ecdh(benchmark::State& state, const char* curve) {
    EVP_PKEY* key = CurveKey(curve);
    EVP_PKEY* peer = CurveKey(curve);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    // The peer can be set only after derive_init, and it must lie on the same curve as the key.
    if (key == nullptr || peer == nullptr || context == nullptr ||
        EVP_PKEY_derive_init(context) != 1 || EVP_PKEY_derive_set_peer(context, peer) != 1) {
        state.SkipWithError("OpenSSL lacks this curve");
    }
    // The derived secret is one field element, 36 bytes for a 283-bit field.
    unsigned char secret[80];
    for (auto _ : state) {
        size_t length = sizeof secret;
        if (EVP_PKEY_derive(context, secret, &length) != 1) state.SkipWithError("derive failed");
        benchmark::DoNotOptimize(secret);
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(peer);
    EVP_PKEY_free(key);
}

BENCHMARK_CAPTURE(EcdsaSign, sect233k1, "sect233k1")->Name("OpenSSL/ECDSA-sect233k1/Sign");
BENCHMARK_CAPTURE(EcdsaVerify, sect233k1, "sect233k1")->Name("OpenSSL/ECDSA-sect233k1/Verify");
BENCHMARK_CAPTURE(EcdsaSign, sect283k1, "sect283k1")->Name("OpenSSL/ECDSA-sect283k1/Sign");
BENCHMARK_CAPTURE(EcdsaVerify, sect283k1, "sect283k1")->Name("OpenSSL/ECDSA-sect283k1/Verify");
BENCHMARK_CAPTURE(Ecdh, sect283k1, "sect283k1")->Name("OpenSSL/ECDH-sect283k1/Derive");

void Ed25519Sign(benchmark::State& state) {
    // Returns 0 at first, 1 when the library is already started and -1 on failure, so each
    // libsodium benchmark can call it in any order.
    if (sodium_init() < 0) state.SkipWithError("libsodium failed to start");
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES], secret_key[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(public_key, secret_key);
    unsigned char signature[crypto_sign_BYTES];
    for (auto _ : state) {
        // The null skips the length output, since a detached signature always has
        // crypto_sign_BYTES bytes.
        crypto_sign_detached(signature, nullptr, kDigest, sizeof kDigest, secret_key);
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(Ed25519Sign)->Name("libsodium/Ed25519/Sign");

void Ed25519Verify(benchmark::State& state) {
    if (sodium_init() < 0) state.SkipWithError("libsodium failed to start");
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES], secret_key[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(public_key, secret_key);
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, kDigest, sizeof kDigest, secret_key);
    for (auto _ : state) {
        if (crypto_sign_verify_detached(signature, kDigest, sizeof kDigest, public_key) != 0) {
            state.SkipWithError("verify failed");
        }
    }
}
BENCHMARK(Ed25519Verify)->Name("libsodium/Ed25519/Verify");

void X25519(benchmark::State& state) {
    if (sodium_init() < 0) state.SkipWithError("libsodium failed to start");
    unsigned char scalar[crypto_scalarmult_SCALARBYTES], peer[crypto_scalarmult_BYTES];
    unsigned char shared[crypto_scalarmult_BYTES];
    randombytes_buf(scalar, sizeof scalar);
    randombytes_buf(peer, sizeof peer);
    // The random bytes act as the other side's scalar and are replaced in place by its public
    // value, so the loop works on a genuine peer key.
    crypto_scalarmult_base(peer, peer);
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypto_scalarmult(shared, scalar, peer));
    }
}
BENCHMARK(X25519)->Name("libsodium/X25519/Derive");

void ZlibCrc32(benchmark::State& state) {
    std::vector<unsigned char> data(64 * 1024);
    // The same generator, seed and size as in the DoCRCData benchmark, so both checksums run over
    // identical bytes.
    std::mt19937 random(4);
    for (auto& byte : data) byte = static_cast<unsigned char>(random());
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(ZlibCrc32)->Name("zlib/crc32/64KiB");

}  // namespace
