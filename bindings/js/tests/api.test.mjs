// The JavaScript API on its own: the shared known answers, laws that hold on
// random inputs, the key helpers, and every way its input can be refused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { VornCrypt, ORDER, knownAnswers, randomBigInt, randomScalar } from "./support.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const TOP = 1n << 256n;

test("known answers of every build", () => {
    const q = library.makePublicKey(known.private_key);
    assert.equal(q, known.public_key);
    const pair = library.sign(known.private_key, known.one_time, known.value);
    assert.deepEqual(pair, { r: known.r, s: known.s });
    assert.equal(library.verify(q, known.value, pair), true);
    assert.equal(library.recover(q, pair), known.value);
    assert.deepEqual(library.encodeSecret(q, known.sender_one_time), {
        message: known.message,
        shared: known.shared,
    });
    assert.equal(library.decodeSecret(known.private_key, known.message), known.shared);
    assert.deepEqual(library.assembleKeys(library.pairText(pair)), pair);
});

test("random signatures verify, recover their value and fail when changed", () => {
    for (let i = 0; i < 40; i++) {
        const d = randomScalar();
        const q = library.makePublicKey(d);
        const m = i % 2 ? randomBigInt(32) : randomBigInt(240);
        const pair = library.signFresh(d, m);
        assert.ok(pair.r > 0n && pair.r < ORDER && pair.s < ORDER);
        assert.equal(library.verify(q, m, pair), true);
        assert.equal(library.recover(q, pair), m);
        assert.equal(library.verify(q, m ^ 1n, pair), false);
        assert.equal(library.verify(q, m, { r: pair.r, s: pair.s ^ 1n }), false);
        assert.equal(library.verify(q, m, { r: pair.r ^ 1n, s: pair.s }), false);
        assert.equal(library.verify(library.makePublicKey(randomScalar()), m, pair), false);
    }
});

test("both sides of a carried secret agree", () => {
    for (let i = 0; i < 20; i++) {
        const d = randomScalar();
        const { message, shared } = library.encodeSecret(library.makePublicKey(d), randomScalar());
        assert.equal(library.decodeSecret(d, message), shared);
    }
});

test("d and d + ORDER are not both accepted; one-time numbers and keys stay in 1 .. ORDER - 1", () => {
    for (const bad of [0n, ORDER, ORDER + 1n, -1n, TOP]) {
        assert.throws(() => library.makePublicKey(bad), RangeError);
        assert.throws(() => library.sign(known.private_key, bad, 1n), RangeError);
        assert.throws(() => library.sign(bad, known.one_time, 1n), RangeError);
        assert.throws(() => library.signFresh(bad, 1n), RangeError);
        assert.throws(() => library.encodeSecret(known.public_key, bad), RangeError);
        assert.throws(() => library.decodeSecret(bad, known.message), RangeError);
        assert.throws(() => library.issueKey(bad, "Ada"), RangeError);
    }
    assert.equal(library.makePublicKey(ORDER - 1n) > 0n, true);
});

test("numbers outside 0 .. 2^256 - 1 are RangeErrors, other types TypeErrors", () => {
    const wrongTypes = [1, "1", null, undefined, 1.5, {}, [1n]];
    for (const bad of wrongTypes) {
        assert.throws(() => library.makePublicKey(bad), TypeError);
        assert.throws(() => library.sign(known.private_key, known.one_time, bad), TypeError);
        assert.throws(() => library.recover(known.public_key, { r: bad, s: 1n }), TypeError);
        // A public key may also be hex text.
        if (typeof bad !== "string") {
            assert.throws(() => library.recover(bad, { r: 1n, s: 1n }), TypeError);
            assert.throws(() => library.encodeSecret(bad, 1n), TypeError);
        }
        assert.throws(() => library.decodeSecret(known.private_key, bad), TypeError);
        assert.throws(() => library.verify(known.public_key, bad, { r: 1n, s: 1n }), TypeError);
        assert.throws(() => library.pairText({ r: bad, s: 1n }), TypeError);
    }
    for (const bad of [-1n, TOP]) {
        assert.throws(() => library.sign(known.private_key, known.one_time, bad), RangeError);
        assert.throws(() => library.recover(known.public_key, { r: bad, s: 1n }), RangeError);
        assert.throws(() => library.decodeSecret(known.private_key, bad), RangeError);
        assert.throws(() => library.pairText({ r: 1n, s: bad }), RangeError);
    }
    for (const bad of [null, undefined, 7n, "pair"]) {
        assert.throws(() => library.recover(known.public_key, bad), TypeError);
        assert.throws(() => library.pairText(bad), TypeError);
    }
    // The largest numbers the records hold still cross whole.
    assert.deepEqual(library.assembleKeys(library.pairText({ r: TOP - 1n, s: TOP - 1n })), {
        r: TOP - 1n,
        s: TOP - 1n,
    });
});

test("verify answers false to a key or pair that is missing or malformed", () => {
    const pair = { r: known.r, s: known.s };
    for (const q of [null, undefined, -1n, TOP, 5, "25ec97", 0n, 1n]) {
        assert.equal(library.verify(q, known.value, pair), false);
    }
    for (const bad of [null, undefined, {}, { r: known.r }, { r: known.r, s: -1n },
        { r: known.r, s: TOP }, { r: Number(known.r), s: known.s }, [known.r, known.s],
        { r: 0n, s: known.s }, { r: ORDER + known.r, s: known.s }, { r: known.r, s: ORDER + known.s }]) {
        assert.equal(library.verify(known.public_key, known.value, bad), false);
    }
});

test("recover gives back every value a key signs, zero too", () => {
    for (const d of [known.private_key, randomScalar()]) {
        const q = library.makePublicKey(d);
        for (const m of [0n, 1n, ORDER - 1n]) assert.equal(library.recover(q, library.signFresh(d, m)), m);
    }
});

test("unusable public keys and messages are RangeErrors", () => {
    const pair = { r: known.r, s: known.s };
    for (const q of [0n, 1n, TOP - 1n]) {
        assert.throws(() => library.recover(q, pair), RangeError);
        assert.throws(() => library.encodeSecret(q, known.sender_one_time), RangeError);
    }
    for (const message of [0n, 1n]) {
        assert.throws(() => library.decodeSecret(known.private_key, message), RangeError);
    }
});

test("names: UTF-8 by default, a code page when named, bytes as they are", () => {
    const name = "Jürgen Größ";
    const utf8 = new TextEncoder().encode(name);
    const latin1 = Uint8Array.from([...name].map((c) => c.codePointAt(0)));
    assert.equal(library.calcUserCrc(name), library.calcUserCrc(utf8));
    assert.equal(library.calcUserCrc(name, { encoding: "windows-1252" }), library.calcUserCrc(latin1));
    assert.equal(library.calcUserCrc(name, { encoding: "ISO-8859-1" }), library.calcUserCrc(latin1));
    assert.notEqual(library.calcUserCrc(name), library.calcUserCrc(latin1));
    // windows-1252 gives its own bytes to characters Latin-1 lacks.
    for (const [character, byte] of [["€", 0x80], ["Š", 0x8a], ["Ÿ", 0x9f], ["‚", 0x82], ["ÿ", 0xff]]) {
        assert.equal(library.calcUserCrc(character, { encoding: "windows-1252" }),
            library.calcUserCrc(Uint8Array.of(byte)), character);
    }
    assert.throws(() => library.calcUserCrc("\u0081", { encoding: "windows-1252" }), RangeError);
    assert.equal(library.calcUserCrc("\u0081", { encoding: "latin1" }), library.calcUserCrc(Uint8Array.of(0x81)));
    // Other single-byte pages come from TextDecoder.
    assert.equal(library.calcUserCrc("Ж", { encoding: "koi8-r" }), library.calcUserCrc(Uint8Array.of(0xf6)));
    assert.deepEqual(library.cookText(" Ada  LOVELACE "), new TextEncoder().encode("adalovelace"));
    assert.equal(library.calcUserCrc("Ada Lovelace"), library.calcUserCrc("adalovelace"));
    assert.equal(library.cookText("x".repeat(200)).length, 79);

    assert.throws(() => library.calcUserCrc("Zoë €", { encoding: "ISO-8859-1" }), /U\+20AC/);
    assert.throws(() => library.calcUserCrc("日本", { encoding: "windows-1252" }), RangeError);
    assert.throws(() => library.calcUserCrc("Ada", { encoding: "no-such-code-page" }), RangeError);
    // Of a multi-byte page only its single-byte characters are taken.
    assert.throws(() => library.calcUserCrc("日本", { encoding: "shift_jis" }), RangeError);
    assert.throws(() => library.calcUserCrc("Ada", { encoding: 1252 }), TypeError);
    assert.throws(() => library.calcUserCrc("A\0da"), RangeError);
    // Texts cross on the module's stack: a long one is refused, not written
    // over the module's memory.
    const long = " ".repeat(65536 - 3) + "Ada";
    assert.equal(library.calcUserCrc(long), library.calcUserCrc("Ada"));
    for (const huge of [long + " ", "x".repeat(8 << 20)]) {
        assert.throws(() => library.calcUserCrc(huge), RangeError);
        assert.equal(library.checkKey(known.public_key, "Ada", huge), false);
    }
    assert.throws(() => library.assembleKeys("0".repeat(8 << 20)), RangeError);
    assert.throws(() => library.calcUserCrc(Uint8Array.of(65, 0)), RangeError);
    for (const bad of [null, undefined, 5, 5n, ["Ada"], new Uint16Array(2)]) {
        assert.throws(() => library.calcUserCrc(bad), TypeError);
        assert.throws(() => library.issueKey(known.private_key, bad), TypeError);
    }
});

test("issued keys are 132 hex digits and check as typed, grouped and broken", () => {
    const small = { r: 1n, s: 2n };
    // s first, then r.
    assert.equal(library.pairText(small), "10" + "0002" + "0000".repeat(15) + "10" + "0001" + "0000".repeat(15));
    for (let i = 0; i < 10; i++) {
        const d = randomScalar();
        const q = library.makePublicKey(d);
        const key = library.issueKey(d, "Ada Lovelace");
        assert.match(key, /^[0-9a-f]{132}$/);
        for (const typed of [key, key.toUpperCase(), key.replace(/(.{6})/g, "$1-"),
            key.replace(/(.{11})/g, "$1 "), key.replace(/(.{40})/g, "$1\r\n") + "\n"]) {
            assert.equal(library.checkKey(q, "ada lovelace", typed), true, typed);
        }
        const grouped = library.issueKey(d, "Ada Lovelace", { group: 4 });
        assert.match(grouped, /^([0-9a-f]{4}-){32}[0-9a-f]{4}$/);
        assert.equal(library.checkKey(q, "ADA LOVELACE", grouped), true);
        assert.equal(library.checkKey(q, "Ada Lovelac", key), false);
        const tampered = key.slice(0, 70) + (key[70] === "0" ? "1" : "0") + key.slice(71);
        assert.equal(library.checkKey(q, "Ada Lovelace", tampered), false);
    }
    // A key written with as few words as its numbers need, as older ones were.
    const pair = library.sign(known.private_key, known.one_time, library.calcUserCrc("Ada"));
    const short = [pair.s, pair.r]
        .map((n) => {
            const words = [];
            for (let v = n; v > 0n; v >>= 16n) words.push((v & 0xffffn).toString(16).padStart(4, "0"));
            return words.length.toString(16).padStart(2, "0") + words.join("");
        })
        .join("");
    assert.ok(short.length < 132);
    assert.equal(library.checkKey(known.public_key, "Ada", short), true);

    const name = "Jürgen Größ";
    const latin = library.issueKey(known.private_key, name, { encoding: "windows-1252" });
    assert.equal(library.checkKey(known.public_key, name, latin, { encoding: "windows-1252" }), true);
    assert.equal(library.checkKey(known.public_key, name, latin), false);

    assert.throws(() => library.issueKey(known.private_key, "Ada", { group: 0 }), RangeError);
    assert.throws(() => library.issueKey(known.private_key, "Ada", { group: 2.5 }), TypeError);
});

test("checkKey answers false to anything malformed", () => {
    const key = library.issueKey(known.private_key, "Ada");
    for (const bad of ["", "zz", key.slice(0, 100), "ff" + key.slice(2), null, undefined, 5, {}, "ab\0cd"]) {
        assert.equal(library.checkKey(known.public_key, "Ada", bad), false, String(bad));
    }
    for (const q of [null, "25ec97", 1n, 0n, -1n, TOP]) {
        assert.equal(library.checkKey(q, "Ada", key), false, String(q));
    }
    assert.equal(library.checkKey(known.public_key, "Ada", key), true);
    // No key was ever issued for a name its encoding cannot hold.
    for (const name of [null, undefined, "Ad\0a", "Zoë €"]) {
        assert.equal(library.checkKey(known.public_key, name, key, { encoding: "latin1" }), false, String(name));
    }
    // An encoding not known here is the caller's mistake, not the customer's.
    assert.throws(() => library.checkKey(known.public_key, "Ada", key, { encoding: "no-such-page" }), RangeError);
    assert.throws(() => library.checkKey(known.public_key, "Ada", key, { encoding: 1252 }), TypeError);
    assert.throws(() => library.checkKey(known.public_key, 42, key), TypeError);
});

test("assembleKeys reads pair text and gives null for anything else", () => {
    assert.equal(library.assembleKeys(""), null);
    assert.equal(library.assembleKeys("11" + "0".repeat(200)), null);
    assert.equal(library.assembleKeys("0001"), null);
    assert.deepEqual(library.assembleKeys("0000"), { r: 0n, s: 0n });
    assert.deepEqual(library.assembleKeys("010002010001trailing"), { r: 1n, s: 2n });
    assert.throws(() => library.assembleKeys(null), TypeError);
    assert.throws(() => library.assembleKeys("01\u0000"), RangeError);
});

test("sign refuses to hand out a pair with r = 0", () => {
    // r = (x(kG) + m) mod n, so m = n - x(kG) mod n makes r zero.
    const k = known.one_time;
    const pair = library.sign(known.private_key, k, 0n);
    const x = pair.r; // x(kG) mod n, for m = 0
    assert.throws(() => library.sign(known.private_key, k, (ORDER - x) % ORDER), RangeError);
    const fresh = library.signFresh(known.private_key, (ORDER - x) % ORDER);
    assert.ok(fresh.r !== 0n);
});

test("the constructor is closed: only load() gives a library", () => {
    assert.throws(() => new VornCrypt(), TypeError);
});
