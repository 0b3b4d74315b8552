// The same records into the library's public-key exports and the reference:
// every operation must leave the same words in every record it writes, on
// both engines. The reference takes milliseconds a call, so an input makes
// one call (with a key or pair the reference derives first), chosen by the
// first byte and the input's hash:
//   bits 0-2  the operation: MakePublicKey, EncodeSecret, DecodeSecret,
//             Sign, Verify, DecodePublic; 6, Verify (or with bit 4,
//             DecodePublic) of a pair the reference signs, perhaps
//             changed; 7, a Sign whose r comes out zero
//   bit 3     keys and messages derived from the input's numbers
//   bit 4     an output in an input's record
//   bit 5     the portable engine
//   bit 6     signing by VornCrypt_EncodePublic, not VornCrypt_Sign
// Three numbers and a pair follow, each a count byte and the counted words;
// what the input lacks comes from a generator it seeds. Keys, points and
// pairs are mostly 16 words long, so a count byte below 100 counts 16; up
// to 199 it counts itself mod 19, and from 200 up itself, no number.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "differential/operations.h"
#include "engine.h"
#include "exported_operations.h"
#include "reference/bignum.h"
#include "reference/curve.h"
#include "reference/pk.h"

namespace {

using vorncrypt::differential::kExports;
using vorncrypt::differential::kExportsEncodePublic;
using vorncrypt::differential::PublicKeyOperations;
using vorncrypt::differential::Records;
namespace reference = vorncrypt::reference;

// The input's bytes, and after them bytes from a generator seeded by the
// whole input, so that short inputs still fill whole records.
struct Input {
    Input(const uint8_t* data, size_t size)
        : data(data), size(size), hash(Hash(data, size)), more(hash) {}

    static uint64_t Hash(const uint8_t* data, size_t size) {
        uint64_t hash = 0xcbf29ce484222325u;
        for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3u;
        return hash;
    }

    // The first byte mixed with the input's hash: a mutation anywhere in
    // the input may pick another call, so that every call is made about
    // equally often.
    uint8_t Selector() { return static_cast<uint8_t>(Byte() ^ (hash >> 56)); }

    uint8_t Byte() {
        if (size == 0) return static_cast<uint8_t>(more());
        --size;
        return *data++;
    }

    // The counted words from the input; those above the count, which no
    // side may read as part of the number, a pattern.
    BigNumber Number() {
        BigNumber n;
        const uint8_t count = Byte();
        n.word[0] = count < 100 ? 16 : count < 200 ? count % 19 : count;
        for (int i = 1; i < 19; ++i) {
            if (i > n.word[0]) {
                n.word[i] = static_cast<uint16_t>(0xA5A5 ^ i);
                continue;
            }
            const uint16_t low = Byte();
            n.word[i] = static_cast<uint16_t>(low | Byte() << 8);
        }
        return n;
    }

    const uint8_t* data;
    size_t size;
    const uint64_t hash;
    std::mt19937_64 more;
};

BigNumber ReferenceKey(const BigNumber& d) {
    BigNumber q;
    reference::MakePublicKey(q, d);
    return q;
}

// n - (x(k G) mod n), which makes r zero; any value when k is no number.
BigNumber ValueForZeroR(const BigNumber& one_time) {
    BigNumber k;
    if (!reference::ReadCallerNumber(k, one_time)) return k;
    reference::NumRemainder(k, reference::BaseOrder);
    reference::CurvePoint p = reference::BasePoint;
    reference::PointMultiply(p, k);
    BigNumber x;
    reference::FieldToNumber(p.x, x);
    reference::NumRemainder(x, reference::BaseOrder);
    BigNumber m = reference::BaseOrder;
    reference::NumSubtract(m, x);
    return m;
}

// The exports this input goes through.
const PublicKeyOperations* exports = &kExports;

template <class Call>
void RequireSame(const Records& start, Call call) {
    const auto both = vorncrypt::differential::RunBoth(start, call, *exports);
    if (both.library == both.reference) return;
    std::fprintf(stderr, "library:\n%s\nreference:\n%s\n", AllWords(both.library).c_str(),
                 AllWords(both.reference).c_str());
    std::abort();
}

using Op = const PublicKeyOperations&;

// DecodePublic, its value in the pair's first member when alias is set.
void CheckRecovery(const BigNumber& key, const NumberPair& pair, bool alias, Records& start) {
    start.pair = pair;
    RequireSame(start, [&](Op op, Records& out) {
        if (alias) {
            op.recover(key, out.pair.first, out.pair);
        } else {
            op.recover(key, out.number[0], pair);
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reference::BuildFieldTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t selector = in.Selector();
    const bool derived = selector & 0x08;
    const bool alias = selector & 0x10;
    UseEngine(selector & 0x20);
    exports = selector & 0x40 ? &kExportsEncodePublic : &kExports;
    const BigNumber a = in.Number();
    const BigNumber b = in.Number();
    const BigNumber c = in.Number();
    NumberPair pair;
    pair.first = in.Number();
    pair.second = in.Number();
    const BigNumber key = derived ? ReferenceKey(a) : a;
    Records start = vorncrypt::differential::Unwritten();
    start.pair = pair;

    switch (selector & 0x07) {
        case 0:
            RequireSame(start, [&](Op op, Records& out) {
                if (alias) out.number[0] = a;
                op.make_public_key(out.number[0], alias ? out.number[0] : a);
            });
            break;
        case 1:
            RequireSame(start, [&](Op op, Records& out) {
                if (alias) out.number[0] = key;
                out.number[1] = b;
                op.encode_secret(alias ? out.number[0] : key, out.number[0], out.number[1]);
            });
            break;
        case 2: {
            const BigNumber message = derived ? ReferenceKey(b) : b;
            RequireSame(start, [&](Op op, Records& out) {
                if (alias) out.number[0] = a;
                op.decode_secret(alias ? out.number[0] : a, message, out.number[0]);
            });
            break;
        }
        case 3:
            RequireSame(start, [&](Op op, Records& out) {
                if (alias) out.pair.second = c;
                op.sign(a, b, alias ? out.pair.second : c, out.pair);
            });
            break;
        case 4:
            RequireSame(start, [&](Op op, Records& out) { out.result = op.verify(key, c, pair); });
            break;
        case 5:
            CheckRecovery(key, pair, alias, start);
            break;
        case 6: {
            NumberPair signed_pair{};
            reference::SignValue(a, b, c, signed_pair);
            // The pair's first words say whether and where to change it.
            if (pair.first.word[1] & 1) {
                BigNumber& member = pair.first.word[1] & 2 ? signed_pair.second : signed_pair.first;
                member.word[1 + (pair.first.word[1] >> 2) % 16] ^= pair.first.word[2];
            }
            const BigNumber signer = ReferenceKey(a);
            if (alias) {
                CheckRecovery(signer, signed_pair, false, start);
            } else {
                RequireSame(start, [&](Op op, Records& out) {
                    out.result = op.verify(signer, c, signed_pair);
                });
            }
            break;
        }
        default: {
            const BigNumber m = ValueForZeroR(b);
            RequireSame(start, [&](Op op, Records& out) { op.sign(a, b, m, out.pair); });
            break;
        }
    }
    return 0;
}
