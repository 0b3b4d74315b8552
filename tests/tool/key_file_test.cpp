// Key files and their encryption, as the tool and the key server read and
// write them (common/): scrypt against RFC 7914's vectors and, where
// libcrypto has its own, scrypt's core against it; AES-256-GCM's seal
// against tampering; the encrypted key file of the known answers, written
// by an implementation of its own (Python's), opened with its passphrase
// and with no other; each form read and written again; passphrases from
// files and descriptors.
#include "key_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "key_encryption.h"
#include "numbers.h"
#include "passphrase.h"
#include "private_file.h"
#include "scrypt.h"
#include "vorncrypt.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(VORNCRYPT_TEST_LIBCRYPTO)
#include <openssl/evp.h>
#endif

namespace {

// Keys are derived and checked with the library's public-key functions.
class Library : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(VornCrypt_Init(), 0); }
    void TearDown() override { VornCrypt_Quit(); }
};
::testing::Environment* const kLibrary = ::testing::AddGlobalTestEnvironment(new Library);

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string BytesOf(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The fields of the first line of the known answers with that keyword.
std::vector<std::string> KnownLine(const std::string& keyword) {
    std::ifstream file(VORNCRYPT_KNOWN_ANSWERS);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != keyword) continue;
        std::vector<std::string> fields;
        while (words >> word) fields.push_back(word);
        return fields;
    }
    return {};
}

BigNumber KnownNumber(const std::string& name) {
    BigNumber number{};
    const std::vector<std::string> fields = KnownLine(name);
    EXPECT_TRUE(!fields.empty() && ParseHex(fields[0], number)) << name;
    return number;
}

// A scratch folder of the test's own, removed at its end.
class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::string("key_file_test.") + test->name();
    }
    void TearDown() override {
        for (const std::string& path : made_) std::remove(path.c_str());
    }

    std::string Path(const std::string& name) {
        const std::string path = folder_ + "." + name;
        made_.push_back(path);
        made_.push_back(path + ".new");
        return path;
    }

    // A file with the given bytes that only its owner may access.
    std::string PrivateFile(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        std::remove(path.c_str());
        const KeyFileResult made = WritePrivateBytes(path, bytes);
        EXPECT_EQ(made.outcome, KeyFileOutcome::kOk) << made.detail;
        return path;
    }

    static KeyFileResult WritePrivateBytes(const std::string& path, const std::string& bytes);

    std::string folder_;
    std::vector<std::string> made_;
};

KeyFileResult KeyFiles::WritePrivateBytes(const std::string& path, const std::string& bytes) {
    return CreatePrivateFile(path.c_str(), bytes.data(), bytes.size());
}

PassphraseSource Giving(const std::string& text, int* asked = nullptr) {
    return [text, asked](Passphrase& passphrase) {
        if (asked != nullptr) ++*asked;
        passphrase.Append(text);
        return std::string();
    };
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool SameNumber(const BigNumber& a, const BigNumber& b) { return Compare(a, b) == 0; }

struct ScryptVector {
    const char* passphrase;
    const char* salt;
    ScryptCost cost;
    const char* key;  // the first 32 bytes of the RFC's 64
};

// RFC 7914, section 12 (the fourth, of 1 GiB, is past what a reader takes).
const ScryptVector kScryptVectors[] = {
    {"", "", {4, 1, 1}, "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"},
    {"password",
     "NaCl",
     {10, 8, 16},
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"},
    {"pleaseletmein",
     "SodiumChloride",
     {14, 8, 1},
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"},
};

TEST(Scrypt, GivesTheVectorsOfItsDefinition) {
    if (!KeyEncryptionAvailable()) GTEST_SKIP() << "this build has no key encryption";
    for (const ScryptVector& vector : kScryptVectors) {
        uint8_t key[kDerivedKeySize];
        ASSERT_TRUE(DeriveKey(vector.passphrase, vector.salt, vector.cost, key));
        EXPECT_EQ(Hex(key, sizeof key), vector.key) << vector.passphrase;
    }
}

#if defined(VORNCRYPT_TEST_LIBCRYPTO)
bool LibcryptoPbkdf2(std::string_view password, std::string_view salt, uint8_t* out, size_t size) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), 1, EVP_sha256(), static_cast<int>(size),
                             out) == 1;
}

// The core that Windows runs, here over libcrypto's PBKDF2, against
// libcrypto's own scrypt: random passphrases, salts and costs, and outputs
// of any length.
TEST(Scrypt, CoreAgreesWithLibcrypto) {
    std::mt19937 random(20240);
    for (const ScryptVector& vector : kScryptVectors) {
        uint8_t key[kDerivedKeySize];
        ASSERT_TRUE(
            Scrypt(LibcryptoPbkdf2, vector.passphrase, vector.salt, vector.cost, key, sizeof key));
        EXPECT_EQ(Hex(key, sizeof key), vector.key) << vector.passphrase;
    }
    for (int round = 0; round < 24; ++round) {
        std::string passphrase(random() % 40, '\0'), salt(random() % 33, '\0');
        for (char& c : passphrase) c = static_cast<char>(random());
        for (char& c : salt) c = static_cast<char>(random());
        const ScryptCost cost{1 + static_cast<unsigned>(random() % 9),
                              1 + static_cast<uint32_t>(random() % 5),
                              1 + static_cast<uint32_t>(random() % 3)};
        const size_t size = 1 + random() % 80;
        std::vector<uint8_t> core(size), theirs(size);
        ASSERT_TRUE(Scrypt(LibcryptoPbkdf2, passphrase, salt, cost, core.data(), size));
        ASSERT_EQ(
            EVP_PBE_scrypt(passphrase.data(), passphrase.size(),
                           reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                           uint64_t{1} << cost.log2_n, cost.r, cost.p, 0, theirs.data(), size),
            1);
        EXPECT_EQ(core, theirs) << "round " << round << ", N 2^" << cost.log2_n << " r " << cost.r
                                << " p " << cost.p;
    }
}
#endif

// AES-256-GCM opens what it sealed, and nothing that differs in one bit of
// the ciphertext, the tag, the nonce, the key or the associated data.
TEST(Seal, OpensOnlyWhatItSealed) {
    if (!KeyEncryptionAvailable()) GTEST_SKIP() << "this build has no key encryption";
    uint8_t key[kDerivedKeySize], nonce[kNonceSize], plain[32], sealed[32], tag[kTagSize],
        opened[32];
    for (size_t i = 0; i < sizeof key; ++i) key[i] = static_cast<uint8_t>(3 * i + 1);
    for (size_t i = 0; i < sizeof nonce; ++i) nonce[i] = static_cast<uint8_t>(7 * i);
    for (size_t i = 0; i < sizeof plain; ++i) plain[i] = static_cast<uint8_t>(i * i);
    std::string associated = "the associated data";
    ASSERT_TRUE(
        Aes256Gcm(Direction::kSeal, key, nonce, associated, plain, sizeof plain, sealed, tag));
    ASSERT_TRUE(
        Aes256Gcm(Direction::kOpen, key, nonce, associated, sealed, sizeof sealed, opened, tag));
    EXPECT_EQ(Hex(opened, sizeof opened), Hex(plain, sizeof plain));
    const auto refused = [&](const char* what) {
        std::fill(opened, opened + sizeof opened, 0xa5);
        const bool open =
            Aes256Gcm(Direction::kOpen, key, nonce, associated, sealed, sizeof sealed, opened, tag);
        EXPECT_FALSE(open) << what;
        EXPECT_EQ(Hex(opened, sizeof opened), std::string(64, '0')) << what << ": nothing kept";
    };
    for (uint8_t* bytes : {sealed, tag, nonce, key}) {
        const size_t size = bytes == sealed  ? sizeof sealed
                            : bytes == tag   ? sizeof tag
                            : bytes == nonce ? sizeof nonce
                                             : sizeof key;
        for (size_t bit = 0; bit < 8 * size; bit += 7) {
            bytes[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
            refused("one bit flipped");
            bytes[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
        }
    }
    associated[3] ^= 1;
    refused("the associated data changed");
}

// Written by another implementation (the generator of the known answers,
// hashlib's scrypt and a Python AES-GCM), the file opens here with its
// passphrase, to the known private key, and with no other.
TEST_F(KeyFiles, TheKnownEncryptedFileOpensWithItsPassphraseAlone) {
    if (!KeyEncryptionAvailable()) GTEST_SKIP() << "this build has no key encryption";
    const std::vector<std::string> fields = KnownLine("encrypted_key_text");
    ASSERT_EQ(fields.size(), 2u);
    const std::string passphrase = BytesOf(fields[0]);
    const std::string path = PrivateFile("known", BytesOf(fields[1]));
    BigNumber key{};
    int asked = 0;
    const KeyFileResult read = ReadKeyFile(path.c_str(), Giving(passphrase, &asked), key);
    ASSERT_EQ(read.outcome, KeyFileOutcome::kOk) << read.detail;
    EXPECT_TRUE(read.encrypted);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SameNumber(key, KnownNumber("private_key")));
    for (const std::string& other : {passphrase.substr(1), passphrase + " ", std::string("x")}) {
        BigNumber wrong{};
        wrong.word[0] = 1;
        wrong.word[1] = 7;
        const KeyFileResult refused = ReadKeyFile(path.c_str(), Giving(other), wrong);
        EXPECT_EQ(refused.outcome, KeyFileOutcome::kWrongPassphrase) << other;
        EXPECT_EQ(wrong.word[0], 0) << "a refused read leaves no key";
    }
    BigNumber stated{};
    const KeyFileResult public_read = ReadStatedPublicKey(path.c_str(), stated);
    EXPECT_EQ(public_read.outcome, KeyFileOutcome::kOk);
    EXPECT_TRUE(public_read.encrypted);
    EXPECT_TRUE(SameNumber(stated, KnownNumber("public_key")));
}

// Every digit of the file changed, and the file cut anywhere before its
// last line end (which may be missing): the file never opens.
TEST_F(KeyFiles, AChangedEncryptedFileNeverOpens) {
    if (!KeyEncryptionAvailable()) GTEST_SKIP() << "this build has no key encryption";
    const std::vector<std::string> fields = KnownLine("encrypted_key_text");
    ASSERT_EQ(fields.size(), 2u);
    const std::string passphrase = BytesOf(fields[0]);
    const std::string text = BytesOf(fields[1]);
    int opened = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
        // Within hex, a digit changed; past the labels only.
        std::string changed = text;
        changed[at] = c == '0' ? '1' : c == '1' ? '2' : '0';
        const std::string path = PrivateFile("changed" + std::to_string(at), changed);
        BigNumber key{};
        const KeyFileResult read = ReadKeyFile(path.c_str(), Giving(passphrase), key);
        if (read.outcome == KeyFileOutcome::kOk) {
            ++opened;
            ADD_FAILURE() << "opened with byte " << at << " changed";
        }
        std::remove(path.c_str());
    }
    EXPECT_EQ(opened, 0);
    for (size_t cut = 0; cut + 1 < text.size(); cut += 9) {
        const std::string path = PrivateFile("cut" + std::to_string(cut), text.substr(0, cut));
        BigNumber key{};
        EXPECT_NE(ReadKeyFile(path.c_str(), Giving(passphrase), key).outcome, KeyFileOutcome::kOk)
            << "cut at " << cut;
        std::remove(path.c_str());
    }
}

// A cost past 1 GiB of memory (128 r (N + p) bytes) is refused before
// any of it is asked, as is one that is no cost; the passphrase is never
// asked for either.
TEST_F(KeyFiles, CostsPastOneGibibyteAreRefused) {
    const std::vector<std::string> fields = KnownLine("encrypted_key_text");
    ASSERT_EQ(fields.size(), 2u);
    const std::string text = BytesOf(fields[1]);
    const std::string cost = "scrypt 10 8 1 ";
    ASSERT_NE(text.find(cost), std::string::npos);
    for (const char* refused :
         {"scrypt 20 8 1 ", "scrypt 13 1024 1 ", "scrypt 0 8 1 ", "scrypt 10 0 1 ",
          "scrypt 10 8 0 ", "scrypt 31 1 1 ", "scrypt 10 8 1048576 ", "scrypt 010 8 1 "}) {
        std::string changed = text;
        changed.replace(changed.find(cost), cost.size(), refused);
        const std::string path = PrivateFile("cost", changed);
        BigNumber key{};
        int asked = 0;
        const KeyFileResult read = ReadKeyFile(path.c_str(), Giving("x", &asked), key);
        EXPECT_EQ(read.outcome, KeyFileOutcome::kWrongForm) << refused;
        EXPECT_EQ(asked, 0) << refused;
        std::remove(path.c_str());
    }
    std::string largest = text;
    largest.replace(largest.find(cost), cost.size(), "scrypt 20 8 1 ");
    const std::string path = PrivateFile("largest", largest);
    BigNumber key{};
    EXPECT_NE(ReadKeyFile(path.c_str(), nullptr, key).detail.find("more memory than 1024 MiB"),
              std::string::npos);
}

// What WriteKeyFile writes, ReadKeyFile reads: encrypted, asking once; in
// the clear, never asking; CRLF line ends too.
TEST_F(KeyFiles, EachFormReadsBackAsWritten) {
    const BigNumber key = KnownNumber("private_key");
    Passphrase passphrase;
    passphrase.Append("a passphrase");
    const ScryptCost cheap{4, 1, 1};
    const std::string clear = Path("clear");
    ASSERT_EQ(WriteKeyFile(clear.c_str(), key, nullptr, false).outcome, KeyFileOutcome::kOk);
    int asked = 0;
    BigNumber read{};
    KeyFileResult result = ReadKeyFile(clear.c_str(), Giving("unused", &asked), read);
    EXPECT_EQ(result.outcome, KeyFileOutcome::kOk);
    EXPECT_FALSE(result.encrypted);
    EXPECT_EQ(asked, 0) << "a file in the clear asks no passphrase";
    EXPECT_TRUE(SameNumber(read, key));
    if (!KeyEncryptionAvailable()) {
        EXPECT_EQ(WriteKeyFile(Path("encrypted").c_str(), key, &passphrase, false, cheap).outcome,
                  KeyFileOutcome::kNoEncryption);
        return;
    }
    const std::string encrypted = Path("encrypted");
    ASSERT_EQ(WriteKeyFile(encrypted.c_str(), key, &passphrase, false, cheap).outcome,
              KeyFileOutcome::kOk);
    const std::string written = ReadAll(encrypted);
    EXPECT_EQ(written.find(FormatHex(key)), std::string::npos) << "the key is not in the clear";
    EXPECT_EQ(
        written.rfind("public " + FormatHex(KnownNumber("public_key")) + "\nscrypt 4 1 1 ", 0), 0u)
        << written;
    result = ReadKeyFile(encrypted.c_str(), Giving("a passphrase", &asked), read);
    EXPECT_EQ(result.outcome, KeyFileOutcome::kOk);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SameNumber(read, key));
    // A second write draws a new salt and nonce.
    ASSERT_EQ(WriteKeyFile(encrypted.c_str(), key, &passphrase, true, cheap).outcome,
              KeyFileOutcome::kOk);
    EXPECT_NE(ReadAll(encrypted), written);
    std::string crlf;
    for (const char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string with_crlf = PrivateFile("crlf", crlf);
    EXPECT_EQ(ReadKeyFile(with_crlf.c_str(), Giving("a passphrase"), read).outcome,
              KeyFileOutcome::kOk);
    const std::string no_source = PrivateFile("no_source", written);
    EXPECT_EQ(ReadKeyFile(no_source.c_str(), nullptr, read).outcome, KeyFileOutcome::kNoPassphrase);
    const PassphraseSource failing = [](Passphrase&) { return std::string("not today"); };
    result = ReadKeyFile(no_source.c_str(), failing, read);
    EXPECT_EQ(result.outcome, KeyFileOutcome::kNoPassphrase);
    EXPECT_EQ(result.detail, "not today");
}

// A public-key file is written where none is or one was, never over a key
// file; the public key is read from every form that states one.
TEST_F(KeyFiles, PublicKeyFilesNeverReplaceKeyFiles) {
    const BigNumber key = KnownNumber("private_key");
    const BigNumber public_key = KnownNumber("public_key");
    const std::string key_file = Path("key");
    ASSERT_EQ(WriteKeyFile(key_file.c_str(), key, nullptr, false).outcome, KeyFileOutcome::kOk);
    const std::string before = ReadAll(key_file);
    EXPECT_EQ(WritePublicKeyFile(key_file.c_str(), public_key).outcome, KeyFileOutcome::kWrongForm);
    EXPECT_EQ(ReadAll(key_file), before);
    const std::string public_file = Path("pub");
    ASSERT_EQ(WritePublicKeyFile(public_file.c_str(), public_key).outcome, KeyFileOutcome::kOk);
    EXPECT_EQ(ReadAll(public_file), "public " + FormatHex(public_key) + "\n");
    EXPECT_EQ(WritePublicKeyFile(public_file.c_str(), public_key).outcome, KeyFileOutcome::kOk);
    for (const std::string& path : {key_file, public_file}) {
        BigNumber stated{};
        EXPECT_EQ(ReadStatedPublicKey(path.c_str(), stated).outcome, KeyFileOutcome::kOk) << path;
        EXPECT_TRUE(SameNumber(stated, public_key)) << path;
    }
    const std::string first_form = PrivateFile("first", FormatHex(key) + "\n");
    BigNumber stated{};
    const KeyFileResult old = ReadStatedPublicKey(first_form.c_str(), stated);
    EXPECT_EQ(old.outcome, KeyFileOutcome::kWrongForm);
    EXPECT_TRUE(old.unchecked);
}

// A passphrase file's first line without its line end, or all of it; an
// empty one, one too long, or one others may read is refused.
TEST_F(KeyFiles, PassphraseFilesGiveTheirFirstLine) {
    const std::string longest(Passphrase::kLongest, 'p');
    const struct {
        const char* name;
        std::string bytes;
        std::string passphrase;  // empty: refused
    } cases[] = {
        {"lf", "open sesame\nmore\n", "open sesame"},
        {"crlf", "open sesame\r\n", "open sesame"},
        {"bare", "open sesame", "open sesame"},
        {"spaces", " open sesame \n", " open sesame "},
        {"utf8", "st\xc3\xa4ple\n", "st\xc3\xa4ple"},
        {"longest", longest + "\n", longest},
        {"too_long", longest + "q\n", ""},
        {"empty", "", ""},
        {"empty_line", "\nsecond\n", ""},
    };
    for (const auto& one : cases) {
        const std::string path = PrivateFile(one.name, one.bytes);
        Passphrase passphrase;
        const std::string problem = ReadPassphraseFile(path.c_str(), passphrase);
        if (one.passphrase.empty()) {
            EXPECT_FALSE(problem.empty()) << one.name;
            EXPECT_EQ(passphrase.Size(), 0u) << one.name;
        } else {
            EXPECT_EQ(problem, "") << one.name;
            EXPECT_EQ(std::string(passphrase.View()), one.passphrase) << one.name;
        }
    }
#if !defined(_WIN32)
    const std::string shared = PrivateFile("shared", "open sesame\n");
    chmod(shared.c_str(), 0640);
    Passphrase passphrase;
    EXPECT_NE(ReadPassphraseFile(shared.c_str(), passphrase).find("accessible by others"),
              std::string::npos);
#endif
}

#if !defined(_WIN32)
// From a pipe, the first line is taken and what follows it is left there.
TEST(PassphraseDescriptor, TakesTheFirstLineAndLeavesTheRest) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const std::string written = "open sesame\r\nthe rest\n";
    ASSERT_EQ(write(pipe_ends[1], written.data(), written.size()),
              static_cast<ssize_t>(written.size()));
    Passphrase passphrase;
    EXPECT_EQ(ReadPassphraseDescriptor(pipe_ends[0], passphrase), "");
    EXPECT_EQ(std::string(passphrase.View()), "open sesame");
    close(pipe_ends[1]);
    char rest[32];
    EXPECT_EQ(std::string(rest, static_cast<size_t>(read(pipe_ends[0], rest, sizeof rest))),
              "the rest\n");
    close(pipe_ends[0]);
    int empty[2];
    ASSERT_EQ(pipe(empty), 0);
    close(empty[1]);
    EXPECT_NE(ReadPassphraseDescriptor(empty[0], passphrase), "");
    close(empty[0]);
    EXPECT_NE(ReadPassphraseDescriptor(-1, passphrase), "");
}
#endif

}  // namespace
