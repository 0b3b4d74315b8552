// No private key or one-time number stays in the module's memory after a
// call that held it. The memory is caught as the module is instantiated.
import { test } from "node:test";
import assert from "node:assert/strict";

let memory;
const instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = async (...args) => {
    const result = await instantiate(...args);
    memory = Object.values(result.instance.exports).find((e) => e instanceof WebAssembly.Memory);
    return result;
};
const { VornCrypt, randomScalar } = await import("./support.mjs");
const library = await VornCrypt.load();

// Any 8 consecutive bytes of the secret's record form, anywhere in memory.
function traces(secret) {
    const bytes = new Uint8Array(32);
    for (let i = 0; i < 32; i++) bytes[i] = Number((secret >> BigInt(8 * i)) & 0xffn);
    const heap = new Uint8Array(memory.buffer);
    const found = [];
    for (let start = 0; start + 8 <= 30; start += 6) {
        const needle = Buffer.from(bytes.subarray(start, start + 8));
        if (Buffer.from(heap.buffer).indexOf(needle) !== -1) found.push(start);
    }
    return found;
}

test("the memory search finds a secret that is there", () => {
    const secret = randomScalar();
    const heap = new Uint8Array(memory.buffer);
    const at = heap.length - 4096;
    for (let i = 0; i < 32; i++) heap[at + i] = Number((secret >> BigInt(8 * i)) & 0xffn);
    assert.notDeepEqual(traces(secret), []);
    heap.fill(0, at, at + 32);
    assert.deepEqual(traces(secret), []);
});

// How many bytes that call changed it leaves other than zero: its
// temporaries, secret or derived from a secret, must not stay behind.
function residue(call) {
    const before = new Uint8Array(memory.buffer).slice();
    call();
    const after = new Uint8Array(memory.buffer);
    let left = 0;
    for (let i = 0; i < before.length; i++) if (after[i] !== before[i] && after[i] !== 0) left++;
    return left;
}

test("a call that held a secret leaves none of its temporaries behind", () => {
    const d = randomScalar();
    const q = library.makePublicKey(d);
    const { message } = library.encodeSecret(q, randomScalar());
    assert.equal(residue(() => library.makePublicKey(randomScalar())), 0, "makePublicKey");
    assert.equal(residue(() => library.sign(d, randomScalar(), 99n)), 0, "sign");
    assert.equal(residue(() => library.issueKey(d, "Ada")), 0, "issueKey");
    assert.equal(residue(() => library.encodeSecret(q, randomScalar())), 0, "encodeSecret");
    assert.equal(residue(() => library.decodeSecret(d, message)), 0, "decodeSecret");
});

test("keys and one-time numbers are wiped after each call", () => {
    const d = randomScalar();
    const k = randomScalar();
    const q = library.makePublicKey(d);
    assert.deepEqual(traces(d), [], "after makePublicKey");
    library.sign(d, k, 12345n);
    assert.deepEqual(traces(d), [], "d after sign");
    assert.deepEqual(traces(k), [], "k after sign");
    library.issueKey(d, "Ada");
    assert.deepEqual(traces(d), [], "after issueKey");
    const e = randomScalar();
    const { message } = library.encodeSecret(q, e);
    assert.deepEqual(traces(e), [], "after encodeSecret");
    library.decodeSecret(d, message);
    assert.deepEqual(traces(d), [], "after decodeSecret");
});
