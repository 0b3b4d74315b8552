// One-time numbers as the package draws them, from a random source the
// tests choose: 241 bits, drawn again until they lie in 1 .. ORDER - 1,
// and the drawn bytes wiped once read.
import { test } from "node:test";
import assert from "node:assert/strict";
import { VornCrypt, ORDER, knownAnswers } from "./support.mjs";
import { drawing } from "./random_source.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const d = known.private_key;
const m = known.value;

test("the one-time number is the draw's low 241 bits", () => {
    // The top bit of a 241-bit number, and bits above it that must go.
    for (const k of [ORDER - 5n, 1n << 240n, known.one_time, 1n]) {
        const drawn = (0x7fn << 241n) | k;
        assert.deepEqual(drawing([drawn], () => library.signFresh(d, m)), library.sign(d, k, m), k.toString(16));
    }
});

test("draws outside 1 .. ORDER - 1 are drawn again", () => {
    const k = ORDER - 1n;
    for (const outside of [0n, ORDER, ORDER + 1n, (1n << 241n) - 1n, 1n << 241n]) {
        const filled = [];
        const pair = drawing([outside, k], () => library.signFresh(d, m), filled);
        assert.deepEqual(pair, library.sign(d, k, m), outside.toString(16));
        assert.equal(filled.length, 2);
    }
});

test("the drawn bytes are wiped once read", () => {
    for (const call of [() => library.signFresh(d, m), () => library.issueKey(d, "Ada")]) {
        const filled = [];
        drawing([ORDER, known.one_time], call, filled);
        assert.equal(filled.length, 2);
        for (const bytes of filled) assert.deepEqual([...bytes], new Array(bytes.length).fill(0));
    }
});
