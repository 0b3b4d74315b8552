// Signed revocation lists in JavaScript: the shared vectors, every bit of a
// list flipped, genuine signatures of values that are not the list's, the
// rules of a body's lines, what a license check takes, and random lists
// checked alike by the package and the Python binding.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { VornCrypt, knownAnswers, knownLines, nativeBin, randomBigInt } from "./support.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const q = known.public_key;
const d = known.private_key;

// The revocation lines by ID: each field's values, one but for tampered.
const vectors = {};
for (const [keyword, id, field, value] of knownLines()) {
    if (keyword !== "revocation") continue;
    vectors[id] ??= {};
    (vectors[id][field] ??= []).push(value);
}

const hexBytes = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));
const ascii = (text) => new TextEncoder().encode(text);
const joined = (...parts) => Uint8Array.from(parts.flatMap((part) => [...part]));
const minuteOf = (text) => Date.parse(text) / 60000;

// The value a list signs, written out here from the format: kind, revision,
// count, minute and a spare byte, then the first half of SHA-256 (node's
// own, not Web Crypto's) over the domain text, those 14 bytes and the body.
function listValue(body, { revision, count, minute, kind = 0x80, spare = 0 }) {
    const head = new DataView(new ArrayBuffer(14));
    head.setUint8(0, kind);
    head.setUint32(1, revision);
    head.setUint32(5, count);
    head.setUint32(9, minute);
    head.setUint8(13, spare);
    const headBytes = new Uint8Array(head.buffer);
    const digest = createHash("sha256").update(ascii("VornCrypt revocation list\0")).update(headBytes)
        .update(body).digest().subarray(0, 16);
    return BigInt("0x" + Buffer.from(joined(headBytes, digest)).toString("hex"));
}

// body with a genuine signature line of value under the known key.
const signedList = (body, value) =>
    joined(body, ascii(`# signature ${library.pairText(library.sign(d, known.one_time, value))}\n`));
const vectorList = (vector) => joined(hexBytes(vector.body[0]), ascii(`# signature ${vector.signature[0]}\n`));
const check = (list, publicKey = q) => library.checkRevocationList(publicKey, list);
const vectorSerials = (vector) => (vector.serials[0] === "-" ? [] : vector.serials[0].split(",").map(Number));
const facts = ({ status, serials, revision, minute }) => ({ status, serials: [...serials], revision, minute });
const INVALID = { status: "invalid", serials: [], revision: null, minute: null };

test("the revocation vectors: values, signatures, and what a checker finds", async () => {
    assert.deepEqual(Object.keys(vectors).sort(), ["empty", "two"]);
    assert.equal(vectors.two.tampered.length, 2);
    for (const [id, vector] of Object.entries(vectors)) {
        const body = hexBytes(vector.body[0]);
        const revision = Number(vector.revision[0]);
        const count = Number(vector.count[0]);
        const minute = minuteOf(vector.minute[0]);
        // The value as written out here, and its signature with the vector's
        // one-time number, are the vector's: the lists signed below are made
        // as the vendor makes them.
        const value = BigInt("0x" + vector.value[0]);
        assert.equal(listValue(body, { revision, count, minute }), value, id);
        assert.equal(library.pairText(library.sign(d, BigInt("0x" + vector.one_time[0]), value)),
            vector.signature[0], id);
        const list = vectorList(vector);
        const wanted = { status: "valid", serials: vectorSerials(vector), revision, minute };
        const forms = [check(list), check(list.buffer), check(new TextDecoder().decode(list)),
            check(list, q.toString(16))];
        for (const found of await Promise.all(forms)) {
            assert.deepEqual(facts(found), wanted, id);
            assert.equal(found.serials.length, count, id);
            assert.equal(found.made, vector.minute[0], id);
            assert.ok(Object.isFrozen(found) && Object.isFrozen(found.serials), id);
        }
        assert.equal((await check(body)).status, "unsigned", id);
        for (const tampered of vector.tampered ?? []) {
            assert.deepEqual(facts(await check(hexBytes(tampered))), INVALID, id);
        }
    }
});

test("a list with any bit flipped is refused", async () => {
    // A flip in the signature line's label, its LF or the LF before it
    // leaves no signature line, so the list is unsigned; any other is
    // invalid.
    const list = vectorList(vectors.two);
    const line = list.length - 145;
    for (let bit = 0; bit < 8 * list.length; bit++) {
        const flipped = list.slice();
        const at = bit >> 3;
        flipped[at] ^= 1 << (bit & 7);
        const unsigned = at === line - 1 || at === list.length - 1 || (at >= line && at < line + 12);
        assert.equal((await check(flipped)).status, unsigned ? "unsigned" : "invalid", `bit ${bit}`);
    }
});

test("genuine signatures of values that are not the list's fail", async () => {
    // Signed by the vendor's own key, so only the value can make them fail:
    // each of its 240 bits flipped (a digest byte among them), and values
    // whose digest matches their head but whose kind, spare byte or count
    // is not a list's.
    const body = hexBytes(vectors.two.body[0]);
    const value = BigInt("0x" + vectors.two.value[0]);
    const on = async (signed) => (await check(signedList(body, signed))).status;
    assert.deepEqual((await check(signedList(body, value))).serials, [17, 4294967295]);
    for (let bit = 0n; bit < 240n; bit++) assert.equal(await on(value ^ (1n << bit)), "invalid", `bit ${bit}`);
    const two = { revision: 7, count: 2, minute: minuteOf("2027-03-01T17:45Z") };
    for (const change of [{ kind: 0x00 }, { kind: 0x01 }, { kind: 0x7f }, { kind: 0x81 }, { kind: 0xff },
        { spare: 1 }, { spare: 0x80 }, { count: 1 }, { count: 3 }, { count: 0 }, { count: 2 ** 32 - 1 }]) {
        assert.equal(await on(listValue(body, { ...two, ...change })), "invalid", JSON.stringify(change));
    }
    // Above 2^240 (and below ORDER), where no list's value lies; a
    // license's value signs no list, nor a list's a license.
    assert.equal(await on((1n << 240n) + (value >> 16n)), "invalid");
    const [, , , license] = knownLines().find(([k, id, f]) => k === "license" && id === "ascii" && f === "value");
    assert.equal(await on(BigInt("0x" + license)), "invalid");
    const listKey = library.pairText(library.sign(d, known.one_time, value));
    assert.equal(await library.checkLicense(q, "x", listKey), null);
});

// Bodies and what a checker reads in them, each signed with the count of
// serials it has (or, for one refused, the lines that look like serials).
const BODIES = [
    ["", []], ["\n", []], ["17\n", [17]],
    ["# a comment\n\n   \n\r\n17  \r\n0\n4294967295\n", [17, 0, 4294967295]],
    ["0000000017\n", [17]], ["17\r\r \n", [17]], ["17\n17\n", [17, 17]], ["#17\n# 18\n#\n", []],
    [`# signature ${"0".repeat(132)}\n17\n`, [17]],
    ["4294967296\n", null], ["00000000017\n", null], [" 17\n", null], ["+17\n", null], ["-1\n", null],
    ["17a\n", null], ["1 7\n", null], ["17\t\n", null], ["17\0\n", null], ["0x11\n", null],
    [" # not a comment\n", null], ["\u0661\u0667\n", null], ["\uff11\uff17\n", null],
];

test("the lines of a body: serials, blanks and comments, and nothing else", async () => {
    for (const [text, serials] of [...BODIES, [Uint8Array.of(0x31, 0x37, 0x0a, 0xff, 0x0a), null]]) {
        const body = typeof text === "string" ? ascii(text) : text;
        const count = serials?.length ??
            new TextDecoder().decode(body).split("\n").filter((line) => line !== "" && line[0] !== "#").length;
        const found = await check(signedList(body, listValue(body, { revision: 3, count, minute: 1000 })));
        const wanted = serials === null ? INVALID : { status: "valid", serials, revision: 3, minute: 1000 };
        assert.deepEqual(facts(found), wanted, JSON.stringify(text));
    }
});

test("any 32-bit minute is a time, past the year 9999 too", async () => {
    const empty = new Uint8Array(0);
    const on = (minute) => check(signedList(empty, listValue(empty, { revision: 1, count: 0, minute })));
    assert.equal((await on(0)).made, "1970-01-01T00:00Z");
    const last = await on(2 ** 32 - 1);
    assert.deepEqual([last.status, last.minute, last.made], ["valid", 2 ** 32 - 1, "+010136-02-16T04:15Z"]);
    assert.equal(Date.parse(last.made), (2 ** 32 - 1) * 60000);
});

test("a checked list is what checkLicense takes as revoked", async () => {
    const key = await library.issueLicense(d, "Ada", { product: 7, serial: 17 });
    const other = await library.issueLicense(d, "Ada", { product: 7, serial: 18 });
    const two = await check(vectorList(vectors.two));
    assert.equal((await library.checkLicense(q, "Ada", key, { revoked: two })).status, "revoked");
    assert.equal((await library.checkLicense(q, "Ada", other, { revoked: two })).status, "valid");
    assert.deepEqual([...two], [17, 4294967295]);
    for (const text of [hexBytes(vectors.two.body[0]), hexBytes(vectors.two.tampered[0])]) {
        const refused = await check(text);
        assert.notEqual(refused.status, "valid");
        await assert.rejects(library.checkLicense(q, "Ada", key, { revoked: refused }),
            new RegExp(`revocation list is ${refused.status}`));
        assert.throws(() => new Set(refused), RangeError);
    }
});

test("a list under a public key of no use is invalid; what is no list is refused", async () => {
    const list = vectorList(vectors.two);
    const other = library.makePublicKey(d + 1n);
    for (const publicKey of [null, undefined, 0n, 1n, 1n << 256n, "", "xyz", "25ec", other]) {
        assert.deepEqual(facts(await library.checkRevocationList(publicKey, list)), INVALID, String(publicKey));
    }
    // A string that is no Unicode text is no list's UTF-8.
    assert.equal((await check("\ud800" + new TextDecoder().decode(list))).status, "invalid");
    for (const notAList of [null, undefined, 17, [...list], new DataView(list.buffer)]) {
        await assert.rejects(check(notAList), TypeError, String(notAList));
    }
});

// Random bodies: serials, comments, blanks, and serials with a piece put
// into them, each line perhaps with spaces and CRs before its LF.
const PIECES = [" ", "\r", "\t", "#", "+", "-", "a", "\0", "\u0661", "000000000"].map(ascii);
const pick = (items) => items[Number(randomBigInt(16) % BigInt(items.length))];

function randomBody() {
    const lines = [];
    for (let i = Number(randomBigInt(8) % 10n); i > 0; i--) {
        const serial = ascii(String(pick([Number(randomBigInt(32)), 2 ** 32 - 1, 2 ** 32, 0])));
        const at = Number(randomBigInt(8) % BigInt(serial.length + 1));
        const comment = ascii("# " + "x".repeat(Number(randomBigInt(4))));
        const line = pick([serial, serial, comment, ascii(""), ascii(" "), ascii("\r"),
            joined(serial.subarray(0, at), pick(PIECES), serial.subarray(at))]);
        lines.push(joined(line, ascii(pick(["", "", " ", "\r", " \r", "\r "])), ascii("\n")));
    }
    return joined(...lines);
}

// The serials of a body by the format's rules written out here again, or
// null when a line is refused; and how many lines are neither blank nor a
// comment, the count a list is signed with so that only a line's rule can
// refuse it.
function referenceSerials(body) {
    const serials = [];
    let refused = false;
    for (const line of Buffer.from(body).toString("latin1").split("\n").slice(0, -1)) {
        if (/^(?:[ \r]*|#.*)$/s.test(line)) continue;
        const match = /^([0-9]{1,10})[ \r]*$/.exec(line);
        refused ||= match === null || Number(match[1]) >= 2 ** 32;
        serials.push(Number(match?.[1]));
    }
    return { serials: refused ? null : serials, lines: serials.length };
}

const pythonBinding = fileURLToPath(new URL("../../python", import.meta.url));

// Python's check_revocation_list of each list, a line of hex in, JSON out.
function pythonChecks(lists) {
    const program = `
import json, sys
sys.path.insert(0, sys.argv[1])
import vorncrypt
library = vorncrypt.Library(sys.argv[2])
for line in sys.stdin:
    found = library.check_revocation_list(int(sys.argv[3], 16), bytes.fromhex(line.strip()))
    print(json.dumps(dict(status=found.status, serials=list(found.serials), revision=found.revision,
                          minute=found.minute)))
`;
    const input = lists.map((list) => Buffer.from(list).toString("hex") + "\n").join("");
    const result = spawnSync("python3",
        ["-c", program, pythonBinding, join(nativeBin, "libVornCrypt.so"), q.toString(16)], { input, encoding: "utf8" });
    assert.equal(result.status, 0, result.stderr);
    return result.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

test("random lists check as their lines say, alike in the package and in Python", async () => {
    const lists = [];
    const wanted = [];
    for (let i = 0; i < 160; i++) {
        const body = randomBody();
        const { serials, lines } = referenceSerials(body);
        const revision = pick([0, 2 ** 32 - 1, Number(randomBigInt(32))]);
        const minute = Number(randomBigInt(32));
        const count = lines + pick([0, 0, 0, 1]);
        lists.push(signedList(body, listValue(body, { revision, count, minute })));
        const valid = serials !== null && count === serials.length;
        wanted.push(valid ? { status: "valid", serials, revision, minute } : INVALID);
    }
    assert.ok(wanted.filter(({ status }) => status === "valid").length > 30);
    const inPackage = [];
    for (const list of lists) inPackage.push(facts(await check(list)));
    assert.deepEqual(inPackage, wanted);
    assert.deepEqual(pythonChecks(lists), wanted);
});
