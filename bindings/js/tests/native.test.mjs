// The module against the native library built from the same sources on the
// build machine: random cases through every operation, answered by both.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { VornCrypt, ORDER, nativeBin, randomBigInt, randomBytes, randomScalar } from "./support.mjs";

const library = await VornCrypt.load();
const answerer = fileURLToPath(new URL("native_answers.py", import.meta.url));

// The native answers, one per case, in order.
function nativeAnswers(cases) {
    const run = spawnSync("python3", [answerer, join(nativeBin, "libVornCrypt.so")], {
        input: cases.map((c) => JSON.stringify(c)).join("\n") + "\n",
        encoding: "utf8",
        maxBuffer: 1 << 26,
    });
    assert.equal(run.status, 0, run.stderr);
    return run.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

const hex = (n) => n.toString(16);

// A number of one of the sizes where the arithmetic has its edges.
function anyNumber() {
    const choice = randomBigInt(3);
    if (choice === 0n) return randomBigInt(256);
    if (choice === 1n) return ORDER - 1n - randomBigInt(8);
    if (choice === 2n) return randomBigInt(16);
    return randomBigInt(Number(randomBigInt(8)) + 1);
}

// Texts that AssembleKeys and CookKey meet: real pair text, its prefixes
// and mutations, and noise.
function anyText() {
    const choice = Number(randomBigInt(2));
    const key = library.pairText({ r: anyNumber(), s: anyNumber() });
    if (choice === 0) return new TextEncoder().encode(key.slice(0, Number(randomBigInt(8)) % 133));
    if (choice === 1) {
        const bytes = new TextEncoder().encode(key);
        bytes[Number(randomBigInt(7))] = 0x21 + Number(randomBigInt(6));
        return bytes;
    }
    return randomBytes(Number(randomBigInt(7)));
}

test("every operation gives the native library's answer on random cases", () => {
    const cases = [];
    const mine = [];
    for (let i = 0; i < 60; i++) {
        const d = randomScalar();
        const k = randomScalar();
        const m = anyNumber();
        const q = library.makePublicKey(d);
        const pair = library.sign(d, k, m);
        const otherPair = { r: anyNumber(), s: anyNumber() };
        const e = randomScalar();
        const { message, shared } = library.encodeSecret(q, e);
        const name = randomBytes(Number(randomBigInt(7)));
        const text = anyText();

        cases.push({ op: "public", d: hex(d) });
        mine.push(hex(q));
        cases.push({ op: "sign", d: hex(d), k: hex(k), m: hex(m) });
        mine.push([hex(pair.r), hex(pair.s)]);
        cases.push({ op: "verify", q: hex(q), m: hex(m), r: hex(pair.r), s: hex(pair.s) });
        mine.push(library.verify(q, m, pair) ? 1 : 0);
        cases.push({ op: "verify", q: hex(q), m: hex(m), r: hex(otherPair.r), s: hex(otherPair.s) });
        mine.push(library.verify(q, m, otherPair) ? 1 : 0);
        cases.push({ op: "recover", q: hex(q), r: hex(otherPair.r), s: hex(otherPair.s) });
        mine.push(hex(library.recover(q, otherPair)));
        cases.push({ op: "encode", q: hex(q), e: hex(e) });
        mine.push([hex(message), hex(shared)]);
        cases.push({ op: "decode", d: hex(d), message: hex(message) });
        mine.push(hex(library.decodeSecret(d, message)));
        cases.push({ op: "crc", name: [...name] });
        mine.push(hex(library.calcUserCrc(name)));
        cases.push({ op: "cookkey", text: [...text] });
        mine.push([...new TextEncoder().encode(library.cookKey(text))]);
        cases.push({ op: "assemble", text: [...text] });
        const assembled = library.assembleKeys(text);
        mine.push(assembled && [hex(assembled.r), hex(assembled.s)]);
    }
    const native = nativeAnswers(cases);
    assert.equal(native.length, cases.length);
    cases.forEach((c, i) => assert.deepEqual(mine[i], native[i], JSON.stringify(c)));
});

test("points that are no public key give the native library's zeros", () => {
    // Random numbers are mostly not points of the group; the module must
    // refuse exactly the ones the native library refuses.
    const cases = [];
    const qs = [];
    for (let i = 0; i < 40; i++) {
        const q = i < 2 ? BigInt(i) : randomBigInt(256);
        qs.push(q);
        cases.push({ op: "encode", q: hex(q), e: "1234" });
    }
    const native = nativeAnswers(cases);
    qs.forEach((q, i) => {
        let mine;
        try {
            const { message, shared } = library.encodeSecret(q, 0x1234n);
            mine = [hex(message), hex(shared)];
        } catch (error) {
            assert.ok(error instanceof RangeError);
            mine = ["0", "0"];
        }
        assert.deepEqual(mine, native[i], hex(q));
    });
});
