// Activation tokens in JavaScript: the shared vectors, every bit of a token
// flipped, a token for machine A on machine B, the minute a lease ends, the
// machine's id from the platform's files, and random tokens checked alike
// by the package and the Python binding.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { VornCrypt, knownAnswers, knownLines, nativeBin, packageFolder, randomBigInt, tokenValueOf }
    from "./support.mjs";

const { machineId } = await import(pathToFileURL(join(packageFolder, "index.js")).href);
const { MACHINE_ID_FILES } = await import(pathToFileURL(join(packageFolder, "machine_node.js")).href);
const library = await VornCrypt.load();
const known = knownAnswers();
const q = known.public_key;
const d = known.private_key;

// The activation lines by ID: each field's lines, each its parts.
const vectors = {};
for (const [keyword, id, field, ...parts] of knownLines()) {
    if (keyword !== "activation") continue;
    vectors[id] ??= {};
    (vectors[id][field] ??= []).push(parts);
}
const field = (vector, name) => vector[name][0].join(" ");

const hexBytes = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));
const hexOf = (bytes) => Buffer.from(bytes).toString("hex");
const minuteOf = (text) => Date.parse(text) / 60000;
const atMinute = (minute) => new Date(minute * 60000);
const signed = (value) => library.pairText(library.signFresh(d, value));
const tokenValue = (...parts) => tokenValueOf(library, ...parts);
const machineIdHere = (product, platform) => createHash("sha256").update("VornCrypt machine id\0")
    .update(Uint8Array.of(product >> 8, product & 0xff)).update(platform).digest("hex");

function caseOf(vector) {
    return {
        name: hexBytes(field(vector, "name_bytes")), key: field(vector, "key"), machine: field(vector, "machine"),
        token: field(vector, "token"),
        facts: { serial: Number(field(vector, "serial")), seat: Number(field(vector, "seat")),
            leaseEnd: minuteOf(field(vector, "lease_ends")) },
    };
}

const status = async (name, key, machine, token, now) =>
    (await library.checkActivation(q, name, key, machine, token, { now })).status;

test("the activation vectors: machine ids, values, tokens, and what a checker finds", async () => {
    assert.deepEqual(Object.keys(vectors).sort(), ["ascii", "cp1252", "never"]);
    for (const [id, vector] of Object.entries(vectors)) {
        const { name, key, machine, token, facts } = caseOf(vector);
        const product = Number(field(vector, "product"));
        const platform = hexBytes(field(vector, "platform_id"));
        // The id and the value as written out here, and the value's
        // signature with the vector's one-time number, are the vector's: the
        // tokens signed below are made as the key server makes them.
        assert.equal(machineIdHere(product, platform), machine, id);
        assert.equal(await machineId(product, { platformId: platform }), machine, id);
        assert.equal(tokenValue(facts, key, hexBytes(machine), name), BigInt("0x" + field(vector, "value")), id);
        assert.equal(library.pairText(library.sign(d, BigInt("0x" + field(vector, "one_time")),
            BigInt("0x" + field(vector, "value")))), token, id);
        const encoding = field(vector, "encoding");
        const text = new TextDecoder(encoding).decode(name);
        for (const [now, wanted] of vector.check) {
            for (const when of [now, atMinute(minuteOf(now))]) {
                const found = await library.checkActivation(q, text, key, machine, token, { encoding, now: when });
                assert.deepEqual(found, { status: wanted, ...facts, leaseEnds: field(vector, "lease_ends"), token },
                    `${id} at ${now}`);
                assert.ok(Object.isFrozen(found));
            }
        }
        const beforeEnd = atMinute(facts.leaseEnd - 1);
        for (const [other, wanted] of vector.other_name ?? []) {
            assert.equal(await status(hexBytes(other), key, machine, token, beforeEnd), wanted, `${id}: name ${other}`);
        }
        for (const [other, wanted] of vector.other_key ?? []) {
            assert.equal(await status(name, other, machine, token, beforeEnd), wanted, `${id}: key ${other}`);
        }
        for (const [other, wanted] of vector.other_machine ?? []) {
            assert.equal(await status(name, key, other, token, beforeEnd), wanted, `${id}: machine ${other}`);
            assert.equal(await status(name, key, hexBytes(other), token, beforeEnd), wanted, `${id}: machine ${other}`);
        }
        for (const [other] of vector.no_token ?? []) {
            assert.equal(await status(name, key, machine, other, beforeEnd), "invalid", `${id}: no token ${other}`);
        }
        const typed = token.toUpperCase().slice(0, 60) + "-\r\n" + token.toUpperCase().slice(60);
        assert.equal((await library.checkActivation(q, name, key, machine.toUpperCase(), typed,
            { now: beforeEnd })).token, token, id);
        for (const cut of [token.slice(0, -1), token.slice(0, 66), ""]) {
            assert.equal(await status(name, key, machine, cut, beforeEnd), "invalid", `${id}: cut`);
        }
        assert.equal(await status(name, key, machine, key, beforeEnd), "invalid", `${id}: the key as a token`);
        assert.equal(await status(name, "not a key", machine, token, beforeEnd), "invalid", `${id}: no key`);
        assert.equal(await library.checkLicense(q, name, token), null, `${id}: the token as a license`);
        assert.equal(library.checkKey(q, name, token), false, `${id}: the token as a key`);
    }
});

test("every bit of a token flipped fails: of its value under a genuine signature, and of its pair", async () => {
    const { name, key, machine, token, facts } = caseOf(vectors.ascii);
    const value = BigInt("0x" + field(vectors.ascii, "value"));
    const beforeEnd = atMinute(facts.leaseEnd - 1);
    assert.equal(await status(name, key, machine, signed(value), beforeEnd), "valid");
    for (let bit = 0n; bit < 240n; bit++) {
        assert.equal(await status(name, key, machine, signed(value ^ (1n << bit)), beforeEnd), "invalid", `bit ${bit}`);
    }
    const { r, s } = library.assembleKeys(token);
    for (let bit = 0n; bit < 256n; bit++) {
        assert.equal(await status(name, key, machine, library.pairText({ r: r ^ (1n << bit), s }), beforeEnd),
            "invalid", `r bit ${bit}`);
        assert.equal(await status(name, key, machine, library.pairText({ r, s: s ^ (1n << bit) }), beforeEnd),
            "invalid", `s bit ${bit}`);
    }
    // Above 2^240 (and below ORDER), where no token's value lies.
    assert.equal(await status(name, key, machine, signed((1n << 240n) + (value >> 16n)), beforeEnd), "invalid");
    // Values whose digest matches their head, but whose kind is no token's
    // or whose zero bytes are not; and tokens genuinely made for a key whose
    // r is zero or moved up by ORDER, no license's pair.
    const id = hexBytes(machine);
    assert.equal(await status(name, key, machine, signed(tokenValue(facts, key, id, name)), beforeEnd), "valid");
    for (const change of [{ kind: 0x80 }, { kind: 0x01 }, { kind: 0x82 }, { kind: 0 }, { spare: 1 }, { spare: 0x80 }]) {
        assert.equal(await status(name, key, machine, signed(tokenValue(facts, key, id, name, change)), beforeEnd),
            "invalid", JSON.stringify(change));
    }
    const { ORDER } = await import(pathToFileURL(join(packageFolder, "index.js")).href);
    const keyPair = library.assembleKeys(key);
    for (const moved of [{ r: 0n, s: keyPair.s }, { r: keyPair.r + ORDER, s: keyPair.s }]) {
        const movedKey = library.pairText(moved);
        assert.equal(await status(name, movedKey, machine, signed(tokenValue(facts, movedKey, id, name)), beforeEnd),
            "invalid", movedKey);
    }
});

test("a token for machine A fails on every machine one bit away, and holds until the minute its lease ends", async () => {
    const last = minuteOf("9999-12-31T23:59Z");
    for (let round = 0; round < 4; round++) {
        const name = new TextEncoder().encode(`Ada ${randomBigInt(20)}`);
        const key = await library.issueLicense(d, name, { product: 7, seats: 5, serial: Number(randomBigInt(32)) });
        const machineA = hexBytes(randomBigInt(256).toString(16).padStart(64, "0"));
        const leaseEnd = round === 0 ? 1 : 2 + Number(randomBigInt(32)) % (last - 2);
        const token = signed(tokenValue({ serial: 3, seat: 2, leaseEnd }, key, machineA, name));
        const end = leaseEnd * 60000;
        assert.equal(await status(name, key, machineA, token, new Date(end - 60000)), "valid");
        assert.equal(await status(name, key, machineA, token, new Date(end - 1)), "valid");
        assert.equal(await status(name, key, machineA, token, new Date(end)), "lease_ended");
        assert.equal(await status(name, key, machineA, token, new Date(end + 59999)), "lease_ended");
        assert.equal(await status(name, key, machineA, token, new Date(0)), "valid");
        for (let bit = 0; bit < 256; bit++) {
            const machineB = Uint8Array.from(machineA);
            machineB[bit >> 3] ^= 1 << (bit & 7);
            assert.equal(await status(name, key, machineB, token, new Date(0)), "invalid", `bit ${bit}`);
        }
    }
    // Now is the host clock's unless given.
    const { name, key, machine } = caseOf(vectors.ascii);
    const minute = Math.floor(Date.now() / 60000);
    for (const [leaseEnd, wanted] of [[minute + 2, "valid"], [minute - 1, "lease_ended"]]) {
        const token = signed(tokenValue({ serial: 1, seat: 1, leaseEnd }, key, hexBytes(machine), name));
        assert.equal((await library.checkActivation(q, name, key, machine, token)).status, wanted);
    }
});

test("what is no token, name, key or public key checks invalid; a machine id or minute of no use throws", async () => {
    const { name, key, machine, token, facts } = caseOf(vectors.cp1252);
    const now = atMinute(facts.leaseEnd - 1);
    const text = new TextDecoder("windows-1252").decode(name);
    const check = (publicKey, name, key, token) =>
        library.checkActivation(publicKey, name, key, machine, token, { encoding: "windows-1252", now });
    assert.equal((await check(q, text, key, token)).status, "valid");
    assert.equal((await check(q.toString(16).toUpperCase(), text, key, token)).status, "valid");
    for (const publicKey of [null, undefined, 0n, 1n, 2n ** 256n, "", "xyz", library.makePublicKey(d + 1n), 7]) {
        assert.deepEqual(await check(publicKey, text, key, token), {
            status: "invalid", serial: null, seat: null, leaseEnd: null, leaseEnds: null, token: null }, String(publicKey));
    }
    for (const [badName, badKey, badToken] of [[null, key, token], [text, null, token], [text, key, null],
        [text, key, 17], ["Łukasz", key, token], [text + "\0x", key, token]]) {
        assert.equal((await check(q, badName, badKey, badToken)).status, "invalid");
    }
    const { r, s } = library.assembleKeys(token);
    const { ORDER } = await import(pathToFileURL(join(packageFolder, "index.js")).href);
    for (const moved of [{ r: r + ORDER, s }, { r, s: s + ORDER }, { r: 0n, s }]) {
        assert.equal((await check(q, text, key, library.pairText(moved))).status, "invalid");
    }
    const keyPair = library.assembleKeys(key);
    assert.equal((await check(q, text, library.pairText({ r: keyPair.r + ORDER, s: keyPair.s }), token)).status,
        "invalid");
    const throws = (machine, options, error) => assert.rejects(
        library.checkActivation(q, text, key, machine, token, options), error);
    for (const bad of ["0".repeat(63), "0".repeat(65), "g".repeat(64), new Uint8Array(31)]) {
        await throws(bad, {}, RangeError);
    }
    for (const bad of [null, 7, [1, 2]]) await throws(bad, {}, TypeError);
    for (const now of ["2027-01-01", "2027-01-01T10:00", "2027-02-30T10:00Z", "2027-01-01T24:00Z", new Date(NaN)]) {
        await throws(machine, { now }, RangeError);
    }
    await throws(machine, { now: 1700000000000 }, TypeError);
    await throws(machine, { nwo: new Date() }, TypeError);
});

test("this machine's id is made of the platform's, its files asked in their order", async (t) => {
    const here = ["/etc/machine-id", "/var/lib/dbus/machine-id"].map((path) => {
        try {
            return readFileSync(path).toString("latin1").split("\n")[0].replace(/[ \t\r]+$/, "");
        } catch {
            return "";
        }
    }).find((line) => line !== "");
    if (here === undefined) await assert.rejects(machineId(7), /platformId/);
    else assert.equal(await machineId(7), machineIdHere(7, Buffer.from(here, "latin1")));
    const folder = mkdtempSync(join(tmpdir(), "vorncrypt-machine-"));
    const saved = [...MACHINE_ID_FILES];
    t.after(() => {
        MACHINE_ID_FILES.splice(0, MACHINE_ID_FILES.length, ...saved);
        rmSync(folder, { recursive: true, force: true });
    });
    const [first, second] = [join(folder, "machine-id"), join(folder, "dbus")];
    MACHINE_ID_FILES.splice(0, MACHINE_ID_FILES.length, first, second);
    writeFileSync(second, "second\n");
    for (const [content, platform] of [[null, "second"], ["", "second"], ["\n", "second"], [" \t\r\n", "second"],
        ["first", "first"], ["first \t\r\r\nmore\n", "first"], [" first\n", " first"], ["fi rst\n", "fi rst"]]) {
        if (content === null) rmSync(first, { force: true });
        else writeFileSync(first, content);
        assert.equal(await machineId(65535), machineIdHere(65535, Buffer.from(platform)), JSON.stringify(content));
    }
    unlinkSync(second);
    writeFileSync(first, "\n");
    await assert.rejects(machineId(7), /platformId/);
    assert.equal(await machineId(7, { platformId: "MACHINE-ID:älice" }),
        machineIdHere(7, Buffer.from("MACHINE-ID:älice")));
    assert.equal(await machineId(0, { platformId: new Uint8Array(0) }), machineIdHere(0, new Uint8Array(0)));
    for (const [product, error] of [[-1, RangeError], [65536, RangeError], [1.5, TypeError], ["7", TypeError]]) {
        await assert.rejects(machineId(product, { platformId: "x" }), error);
    }
    await assert.rejects(machineId(7, { platformId: "\ud800" }), RangeError);
    await assert.rejects(machineId(7, { platformId: 12 }), TypeError);
});

const pythonBinding = fileURLToPath(new URL("../../python", import.meta.url));

// Python's check_activation of each case, a line of NAME_HEX KEY MACHINE
// TOKEN MINUTE in, the status and what the token says out.
function pythonChecks(cases) {
    const program = `
import datetime, sys
sys.path.insert(0, sys.argv[1])
import vorncrypt
library = vorncrypt.Library(sys.argv[2])
epoch = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
for line in sys.stdin:
    name, key, machine, token, now = line.split()
    found = library.check_activation(int(sys.argv[3], 16), bytes.fromhex(name), key, machine, token,
                                     now=epoch + datetime.timedelta(minutes=int(now)))
    print(found.status, found.serial, found.seat, found.lease_end)
`;
    const result = spawnSync("python3", ["-c", program, pythonBinding, join(nativeBin, "libVornCrypt.so"),
        q.toString(16)], { input: cases.map((line) => line + "\n").join(""), encoding: "utf8" });
    assert.equal(result.status, 0, result.stderr);
    return result.stdout.trim().split("\n");
}

test("random tokens check alike in the package and in Python", async () => {
    const last = minuteOf("9999-12-31T23:59Z");
    const cases = [];
    const wanted = [];
    for (let i = 0; i < 60; i++) {
        let name = new TextEncoder().encode(`n ${randomBigInt(64)} Größ 日本`);
        let key = await library.issueLicense(d, name, { product: 9, seats: 5, serial: i });
        let machine = hexBytes(randomBigInt(256).toString(16).padStart(64, "0"));
        const facts = { serial: Number(randomBigInt(32)), seat: 1 + Number(randomBigInt(16)) % 65535,
            leaseEnd: 1 + Number(randomBigInt(32)) % (last - 1) };
        let value = tokenValue(facts, key, machine, name);
        const now = [facts.leaseEnd - 1, facts.leaseEnd, facts.leaseEnd + 1][i % 3];
        const change = i % 7;
        if (change === 4) name = new TextEncoder().encode(new TextDecoder().decode(name) + "x");
        if (change === 5) machine = Uint8Array.of(machine[0] ^ 1, ...machine.subarray(1));
        if (change === 6) value ^= 1n << randomBigInt(8) % 240n;
        if (change === 3) key = await library.issueLicense(d, name, { product: 9, seats: 5, serial: i + 100 });
        cases.push(`${hexOf(name)} ${key} ${hexOf(machine)} ${signed(value)} ${now}`);
        wanted.push(change >= 3 ? "invalid None None None"
            : `${now < facts.leaseEnd ? "valid" : "lease_ended"} ${facts.serial} ${facts.seat} ${facts.leaseEnd}`);
    }
    const inPackage = [];
    for (const line of cases) {
        const [name, key, machine, token, now] = line.split(" ");
        const found = await library.checkActivation(q, hexBytes(name), key, machine, token, { now: atMinute(Number(now)) });
        inPackage.push([found.status, found.serial, found.seat, found.leaseEnd].map((part) => part ?? "None").join(" "));
    }
    assert.deepEqual(inPackage, wanted);
    assert.deepEqual(pythonChecks(cases), wanted);
});
