// License keys in JavaScript: the shared vectors, the attacks that must
// fail, expiry at its last day and revocation, and licenses passed both
// ways between the package, the native tool and the Python binding on
// random fields and names.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { VornCrypt, ORDER, keyFilePrivateHex, knownAnswers, nativeBin, randomBigInt, setting } from "./support.mjs";

const library = await VornCrypt.load();
const known = knownAnswers();
const q = known.public_key;
const d = known.private_key;

// The license lines by ID: each field's parts; other_name and check lines
// as lists of their parts.
function licenseVectors() {
    const vectors = {};
    for (const line of readFileSync(setting("VORNCRYPT_KNOWN_ANSWERS"), "utf8").split("\n")) {
        const [keyword, id, field, ...parts] = line.split(" ");
        if (keyword !== "license") continue;
        vectors[id] ??= { other_name: [], check: [] };
        if (field === "other_name" || field === "check") vectors[id][field].push(parts);
        else vectors[id][field] = parts;
    }
    return vectors;
}

const vectors = licenseVectors();
const hexBytes = (hex) => Uint8Array.from(hex.match(/../g), (pair) => parseInt(pair, 16));
const nameOf = (vector) => String.fromCodePoint(...vector.name.map((point) => parseInt(point, 16)));

function fieldsOf(vector) {
    const features = vector.features[0];
    return {
        product: Number(vector.product[0]),
        edition: Number(vector.edition[0]),
        features: features === "-" ? [] : features.split(",").map(Number),
        expires: vector.expires[0] === "never" ? null : vector.expires[0],
        seats: Number(vector.seats[0]),
        serial: Number(vector.serial[0]),
    };
}

const fieldsOfLicense = ({ product, edition, features, expires, seats, serial }) =>
    ({ product, edition, features: [...features], expires, seats, serial });

test("the license vectors: status, days left and fields on each day checked", async () => {
    assert.deepEqual(Object.keys(vectors).sort(), ["ascii", "cp1252", "long", "never", "version2"]);
    for (const [id, vector] of Object.entries(vectors)) {
        const name = nameOf(vector);
        const encoding = vector.encoding[0];
        const key = vector.key[0];
        assert.deepEqual(library.cookText(name, { encoding }), library.cookText(hexBytes(vector.name_bytes[0])));
        for (const [today, status, daysLeft, revoked] of vector.check) {
            const found = await library.checkLicense(q, name, key, {
                encoding, today, revoked: revoked === "-" ? [] : revoked.split(",").map(Number),
            });
            if (status === "invalid") {
                assert.equal(found, null, `${id} on ${today}`);
                continue;
            }
            assert.equal(found.status, status, `${id} on ${today}`);
            assert.equal(found.daysLeft, daysLeft === "never" ? null : Number(daysLeft), `${id} on ${today}`);
            assert.equal(found.expired, status === "expired", `${id} on ${today}`);
            assert.deepEqual(fieldsOfLicense(found), fieldsOf(vector), id);
        }
        for (const [nameBytes, status] of vector.other_name) {
            assert.equal(status, "invalid");
            assert.equal(await library.checkLicense(q, hexBytes(nameBytes), key, { today: "2026-12-25" }), null, id);
        }
        if (vector.version[0] === "1") {
            // The one-time number is Web Crypto's, so the value the key
            // recovers is what must match.
            const issued = await library.issueLicense(d, name, { encoding, ...fieldsOf(vector) });
            assert.equal(library.recover(q, library.assembleKeys(issued)), BigInt("0x" + vector.value[0]), id);
        }
    }
});

test("genuine signatures of values that are no license of this name fail", async () => {
    const vector = vectors.cp1252;
    const name = nameOf(vector);
    const value = BigInt("0x" + vector.value[0]);
    const options = { encoding: "windows-1252", today: "2027-01-01" };
    const signed = (m) => library.pairText(library.sign(d, known.one_time, m));
    const check = (key, who = name) => library.checkLicense(q, who, key, options);
    assert.equal((await check(signed(value))).status, "valid");
    for (let bit = 0n; bit < 240n; bit++) {
        assert.equal(await check(signed(value ^ (1n << bit))), null, `bit ${bit}`);
    }
    assert.equal(await check(signed((value >> 64n) << 64n)), null, "the digest cut to 8 bytes");
    assert.equal(await check(signed(value >> 64n)), null, "the digest cut to 8 bytes, shifted down");
    assert.equal(await check(signed(value ^ (3n << 232n))), null, "an unknown version");
    const plain = library.issueKey(d, name, { encoding: "windows-1252" });
    assert.equal(library.checkKey(q, name, plain, { encoding: "windows-1252" }), true);
    assert.equal(await check(plain), null, "a plain key is no license");
    // The vector's name of the same checksum takes the plain key, not the license.
    const forged = hexBytes(vector.other_name[0][0]);
    assert.equal(library.calcUserCrc(forged), library.calcUserCrc(name, { encoding: "windows-1252" }));
    assert.equal(library.checkKey(q, forged, plain), true);
    assert.equal(await check(vector.key[0], forged), null);
});

test("issuing takes the tool's defaults for the fields left out", async () => {
    const key = await library.issueLicense(d, "Ada", { product: 7, serial: 9 });
    const found = await library.checkLicense(q, "Ada", key);
    assert.deepEqual([found.edition, found.features, found.expires, found.seats], [0, [], null, 1]);
});

test("a license fails for another name, public key or pair", async () => {
    const key = await library.issueLicense(d, "Ada Lovelace", { product: 7, serial: 1 });
    assert.equal((await library.checkLicense(q, " ada LOVELACE", key)).status, "valid");
    for (const other of ["Ada Lovelace!", "Ada", "Ádá Lovelace", "x".repeat(79) + "1"]) {
        assert.equal(await library.checkLicense(q, other, key), null, other);
    }
    for (const publicKey of [null, 0n, 1n, 1n << 256n, library.makePublicKey(d + 1n), "25ec"]) {
        assert.equal(await library.checkLicense(publicKey, "Ada Lovelace", key), null, String(publicKey));
    }
    assert.equal(await library.checkLicense(q, "Ada Lovelace", key.slice(0, -1)), null);
    assert.equal(await library.checkLicense(q, null, key), null);
    assert.equal(await library.checkLicense(q, "Ada Lovelace", 7), null);
    assert.equal(await library.checkLicense(q, "Łukasz", key, { encoding: "windows-1252" }), null);
    // The same pair with r or s moved up by ORDER recovers the same value,
    // but is no signature.
    const { r, s } = library.assembleKeys(key);
    for (const moved of [{ r: r + ORDER, s }, { r, s: s + ORDER }, { r: 0n, s }]) {
        assert.equal(await library.checkLicense(q, "Ada Lovelace", library.pairText(moved)), null);
    }
    const first = "x".repeat(79) + "1";
    const long = await library.issueLicense(d, first, { product: 1, serial: 2 });
    assert.notEqual(await library.checkLicense(q, first, long), null);
    assert.equal(await library.checkLicense(q, "x".repeat(79) + "2", long), null);
});

test("expiry is at the end of its last day, in days and as Dates", async () => {
    for (let i = 0; i < 5; i++) {
        const last = 1 + Number(randomBigInt(16) % 65535n);
        const day = (n) => new Date(n * 86400000).toISOString().slice(0, 10);
        const key = await library.issueLicense(d, "Ada Lovelace", { product: 7, serial: 3, expires: day(last) });
        const on = (today) => library.checkLicense(q, "Ada Lovelace", key, { today });
        const lastDay = await on(day(last));
        assert.deepEqual([lastDay.status, lastDay.daysLeft, lastDay.expired, lastDay.expires],
            ["valid", 0, false, day(last)]);
        const after = await on(day(last + 1));
        assert.deepEqual([after.status, after.daysLeft, after.expired], ["expired", -1, true]);
        assert.equal((await on(day(last - 30))).daysLeft, 30);
    }
    // A Date's local calendar day counts, whatever its time, in zones far
    // from UTC on either side.
    let key;
    const zone = process.env.TZ;
    for (const far of ["Pacific/Kiritimati", "Pacific/Pago_Pago"]) {
        process.env.TZ = far;
        key = await library.issueLicense(d, "Ada", { product: 1, serial: 4, expires: new Date(2030, 4, 17, 23, 59) });
        const on = async (today) => (await library.checkLicense(q, "Ada", key, { today })).daysLeft;
        assert.equal(await on(new Date(2030, 4, 17, 0, 1)), 0, far);
        assert.equal(await on(new Date(2030, 4, 16, 23, 59)), 1, far);
        assert.equal(await on("2030-05-17"), 0, far);
    }
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
    assert.equal((await library.checkLicense(q, "Ada", key, { today: "2030-05-18" })).status, "expired");
    // Without today, the host clock's local date.
    const now = new Date();
    const todays = await library.issueLicense(d, "Ada", { product: 1, serial: 5, expires: now });
    assert.ok([0, -1].includes((await library.checkLicense(q, "Ada", todays)).daysLeft));
    for (const bad of ["2030-02-30", "2030-5-17", "tomorrow", new Date(NaN)]) {
        await assert.rejects(library.checkLicense(q, "Ada", key, { today: bad }), RangeError);
    }
    await assert.rejects(library.checkLicense(q, "Ada", key, { today: 20300517 }), TypeError);
});

test("revocation outranks expiry and takes any iterable of serials", async () => {
    const key = await library.issueLicense(d, "Ada", { product: 7, serial: 4000000123, expires: "2027-06-30" });
    const on = (revoked, today = "2027-01-01") => library.checkLicense(q, "Ada", key, { today, revoked });
    assert.equal((await on([])).status, "valid");
    assert.equal((await on([17, 4000000122])).status, "valid");
    assert.equal((await on([17, 4000000123])).status, "revoked");
    assert.equal((await on(new Set([4000000123]))).status, "revoked");
    const late = await on([4000000123], "2028-01-01");
    assert.deepEqual([late.status, late.expired, late.daysLeft], ["revoked", true, -185]);
});

test("issuing refuses fields out of range and a name that cooks to nothing", async () => {
    const base = { product: 1, serial: 1 };
    for (const [change, error] of [
        [{ product: 65536 }, RangeError], [{ product: -1 }, RangeError], [{ edition: 256 }, RangeError],
        [{ seats: 65536 }, RangeError], [{ serial: 2 ** 32 }, RangeError], [{ features: [16] }, RangeError],
        [{ expires: "1970-01-01" }, RangeError], [{ expires: "2149-06-07" }, RangeError],
        [{ expires: "2030-13-01" }, RangeError], [{ product: undefined }, TypeError],
        [{ serial: 1n }, TypeError], [{ features: [1.5] }, TypeError], [{ expires: 20300101 }, TypeError],
    ]) {
        await assert.rejects(library.issueLicense(d, "Ada", { ...base, ...change }), error,
            Object.entries(change).join());
    }
    await assert.rejects(library.issueLicense(d, "   ", base), /cooks to nothing/);
    await assert.rejects(library.issueLicense(0n, "Ada", base), RangeError);
    const widest = { product: 65535, edition: 255, features: [...Array(16).keys()], expires: "2149-06-06",
        seats: 65535, serial: 2 ** 32 - 1 };
    const key = await library.issueLicense(d, "Ada", { ...widest, group: 4 });
    const found = await library.checkLicense(q, "Ada", key, { today: "1970-01-02" });
    assert.deepEqual(fieldsOfLicense(found), widest);
    assert.equal(found.daysLeft, 65534);
});

// Random names the tests pass between implementations: every character
// windows-1252 holds a byte for, and for UTF-8 some it does not.
const WINDOWS_1252_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCXYZ 0189-'.äöüßÀÉÑçŒœŠž€„";
const UTF8_ONLY_CHARACTERS = "ŁőĞ日本語Ж";

function randomPick(items) {
    return items[Number(randomBigInt(16) % BigInt(items.length))];
}

function randomLicenses(count, encoding) {
    const characters = [...WINDOWS_1252_CHARACTERS, ...(encoding === "utf-8" ? UTF8_ONLY_CHARACTERS : "")];
    const day = (n) => new Date(n * 86400000).toISOString().slice(0, 10);
    return Array.from({ length: count }, (_, i) => ({
        // A letter first, so that no name cooks to nothing.
        name: "n" + Array.from({ length: Number(randomBigInt(7)) % 90 }, () => randomPick(characters)).join(""),
        product: Number(randomBigInt(16)),
        edition: Number(randomBigInt(8)),
        features: [...Array(16).keys()].filter(() => randomBigInt(1) === 1n),
        expires: randomBigInt(2) === 0n ? null : day(20000 + Number(randomBigInt(12))),
        seats: Number(randomBigInt(16)),
        serial: 1 + i + Number(randomBigInt(31)),
    }));
}

const tool = join(nativeBin, "vorncrypt");
const TODAY = "2027-01-01";

function run(command, args, input) {
    const result = spawnSync(command, args, { input, encoding: "utf8", maxBuffer: 1 << 26 });
    assert.equal(result.error, undefined);
    return result;
}

// The tool's verdict, as --json gives it, on each name and key.
function toolVerdicts(publicKey, encoding, issued) {
    const input = issued.map(({ name, key }) => `${name}\t${key}\n`).join("");
    const checked = run(tool, ["verify", "--encoding", encoding, "--json", "--today", TODAY, publicKey, "-"], input);
    // Not all valid: the exit status is that of the first not valid.
    assert.ok([0, 1, 3].includes(checked.status), checked.stderr);
    return checked.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

const asTool = (found) => ({
    status: found.status, product: found.product, edition: found.edition, features: [...found.features],
    expires: found.expires, days_left: found.daysLeft, seats: found.seats, serial: found.serial,
});

const pythonBinding = fileURLToPath(new URL("../../python", import.meta.url));

// Python's check_license of each name and key, or its issue_license of
// each license: a JSON line in, one out.
function python(action, privateOrPublic, encoding, lines) {
    const program = `
import datetime, json, sys
sys.path.insert(0, sys.argv[1])
import vorncrypt
library = vorncrypt.Library(sys.argv[2])
key, encoding = int(sys.argv[4], 16), sys.argv[5]
for line in sys.stdin:
    case = json.loads(line)
    expires = case.get("expires")
    if sys.argv[3] == "issue":
        fields = {f: case[f] for f in ("product", "edition", "features", "seats", "serial")}
        print(json.dumps(library.issue_license(key, case["name"], encoding=encoding, **fields,
              expires=expires and datetime.date.fromisoformat(expires))))
    else:
        found = library.check_license(key, case["name"], case["key"], encoding=encoding,
                                      today=datetime.date.fromisoformat("${TODAY}"))
        print(json.dumps(found and dict(status=found.status, product=found.product,
              edition=found.edition, features=list(found.features),
              expires=found.expires and found.expires.isoformat(), days_left=found.days_left,
              seats=found.seats, serial=found.serial)))
`;
    const result = run("python3", ["-c", program, pythonBinding, join(nativeBin, "libVornCrypt.so"), action,
        privateOrPublic.toString(16), encoding], lines.map((line) => JSON.stringify(line) + "\n").join(""));
    assert.equal(result.status, 0, result.stderr);
    return result.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

for (const encoding of ["utf-8", "windows-1252"]) {
    test(`licenses in ${encoding} pass between the package, the tool and Python`, async (t) => {
        const folder = mkdtempSync(join(tmpdir(), "vorncrypt-licenses-"));
        t.after(() => rmSync(folder, { recursive: true, force: true }));
        const keyFile = join(folder, "vendor.key");
        const made = run(tool, ["keygen", "--no-passphrase", keyFile]);
        assert.equal(made.status, 0, made.stderr);
        const publicKey = made.stdout.trim();
        const privateKey = BigInt("0x" + keyFilePrivateHex(keyFile));
        const licenses = randomLicenses(24, encoding);
        const expected = (license) => {
            const daysLeft = license.expires === null ? null
                : (Date.parse(license.expires) - Date.parse(TODAY)) / 86400000;
            return { status: daysLeft !== null && daysLeft < 0 ? "expired" : "valid", ...license,
                days_left: daysLeft, name: undefined };
        };
        const wanted = licenses.map((license) => JSON.parse(JSON.stringify(expected(license))));

        // Issued by the tool in bulk: each line's members override the options.
        const bulk = run(tool, ["sign", "--license", "--allow-expired", "--product", "0", "--encoding", encoding, keyFile, "-"],
            licenses.map((license) => JSON.stringify(license) + "\n").join(""));
        assert.equal(bulk.status, 0, bulk.stderr);
        const byTool = bulk.stdout.trim().split("\n").map((line) => JSON.parse(line));
        // Issued by the package and by Python.
        const byPackage = [];
        for (const { name, ...fields } of licenses) {
            byPackage.push({ name, key: await library.issueLicense(privateKey, name, { encoding, ...fields }) });
        }
        const byPython = python("issue", privateKey, encoding, licenses)
            .map((key, i) => ({ name: licenses[i].name, key }));

        for (const [issuer, issued] of [["tool", byTool], ["package", byPackage], ["Python", byPython]]) {
            const inPackage = [];
            for (const { name, key } of issued) {
                inPackage.push(asTool(await library.checkLicense(BigInt("0x" + publicKey), name, key,
                    { encoding, today: TODAY })));
            }
            assert.deepEqual(inPackage, wanted, `issued by the ${issuer}, checked by the package`);
            assert.deepEqual(toolVerdicts(publicKey, encoding, issued), wanted,
                `issued by the ${issuer}, checked by the tool`);
            assert.deepEqual(python("check", BigInt("0x" + publicKey), encoding, issued), wanted,
                `issued by the ${issuer}, checked by Python`);
        }
    });
}
