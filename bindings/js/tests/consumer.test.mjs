// The packed tarball as a customer's project meets it: installed into an
// empty project with no registry to fall back on, imported by its name, and
// working with keys of the native tool in both directions.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keyFilePrivateHex, nativeBin, projectWithPackage, requireModule, run, setting } from "./support.mjs";

const tool = join(nativeBin, "vorncrypt");

test("the tarball installs offline, imports by name and works with the tool's keys", (t) => {
    const project = projectWithPackage(t);

    const keyFile = join(project, "vendor.key");
    const keygen = run(tool, ["keygen", "--no-passphrase", keyFile]);
    assert.equal(keygen.status, 0, keygen.stderr);
    const publicKey = keygen.stdout.trim();
    const privateKey = keyFilePrivateHex(keyFile);
    const signed = run(tool, ["sign", keyFile, "Ada Lovelace"]);
    assert.equal(signed.status, 0, signed.stderr);
    const toolKey = signed.stdout.trim();

    // The consumer's own script: checks the tool's key as a customer would
    // type it, rejects it for another name, and issues a key of its own.
    writeFileSync(join(project, "shop.js"), `
        import { VornCrypt } from "vorncrypt";
        const [publicKey, privateKey, toolKey] = process.argv.slice(2);
        const library = await VornCrypt.load();
        const typed = toolKey.toUpperCase().replace(/(.{5})/g, "$1-") + "\\n";
        console.log(JSON.stringify({
            genuine: library.checkKey(BigInt("0x" + publicKey), "ada lovelace", typed),
            otherName: library.checkKey(BigInt("0x" + publicKey), "Ada Byron", typed),
            publicKey: library.makePublicKey(BigInt("0x" + privateKey)).toString(16),
            issued: library.issueKey(BigInt("0x" + privateKey), "Grace Hopper"),
        }));
    `);
    const shop = run("node", ["shop.js", publicKey, privateKey, toolKey], { cwd: project });
    assert.equal(shop.status, 0, shop.stderr);
    const answer = JSON.parse(shop.stdout);
    assert.equal(answer.genuine, true);
    assert.equal(answer.otherName, false);
    assert.equal(BigInt("0x" + answer.publicKey), BigInt("0x" + publicKey));
    assert.match(answer.issued, /^[0-9a-f]{132}$/);

    const accepted = run(tool, ["verify", publicKey, "grace hopper", answer.issued]);
    assert.equal(accepted.stdout.trim(), "valid");
    assert.equal(accepted.status, 0);
    const refused = run(tool, ["verify", publicKey, "Grace Murray Hopper", answer.issued]);
    assert.equal(refused.stdout.trim(), "invalid");
    assert.equal(refused.status, 1);
});

// A TypeScript consumer's use of the API, with the calls its types must
// refuse marked so: tsc fails when such a call is accepted.
const typedShop = `
import { VornCrypt, ORDER, ENCODINGS, type License, type Pair, type RevocationList, type Activation, machineId,
    SeatsFullError, ActivationRefusedError } from "vorncrypt";

const library: VornCrypt = await VornCrypt.load();
const d: bigint = ORDER - 2n;
const q: bigint = library.makePublicKey(d);
const key: string = library.issueKey(d, "Ada", { encoding: ENCODINGS[1], group: 4, onWarning: console.log });
const valid: boolean = library.checkKey(q, new Uint8Array([65]), key);
const pair: Pair | null = library.assembleKeys(library.cookKey(key));
if (pair !== null) {
    const m: bigint = library.recover(q.toString(16), pair);
    const { message, shared } = library.encodeSecret(q, 5n);
    console.log(valid, m, message, shared, library.verify(q, m, pair), library.pairText(pair));
}
// @ts-expect-error numbers are BigInt
library.makePublicKey(5);
// @ts-expect-error a pair has r and s
library.recover(q, { r: 1n });
// @ts-expect-error the constructor is load's
new VornCrypt();
// @ts-expect-error names are strings or bytes
library.calcUserCrc(42);
// @ts-expect-error a warning is told to a function
library.issueKey(d, "Ada", { onWarning: "log" });
const licenseKey: string = await library.issueLicense(d, "Ada", {
    product: 7, serial: 1, features: [0, 15], expires: new Date(), encoding: "windows-1252", group: 4 });
const license: License | null = await library.checkLicense(q, "Ada", licenseKey,
    { today: "2027-01-01", revoked: new Set([2]) });
if (license !== null) {
    const left: number | null = license.daysLeft;
    const status: "valid" | "expired" | "revoked" = license.status;
    console.log(left, status, license.expires, license.features.length, license.expired);
}
// @ts-expect-error a license has its product and serial
library.issueLicense(d, "Ada", { edition: 1 });
// @ts-expect-error checking a license gives a promise
const notAwaited: License | null = library.checkLicense(q, "Ada", licenseKey);
const list: RevocationList = await library.checkRevocationList(q, new Uint8Array(0));
if (list.status === "valid") {
    const serials: readonly number[] = list.serials;
    const revision: number | null = list.revision;
    console.log(serials, revision, list.minute, list.made, [...list]);
    await library.checkLicense(q, "Ada", licenseKey, { revoked: list });
}
await library.checkRevocationList(q.toString(16), "# a list\\n");
await library.checkRevocationList(q, new ArrayBuffer(0));
// @ts-expect-error a list is bytes or text
library.checkRevocationList(q, 17);
const listStatus: "valid" | "unsigned" | "invalid" = list.status;
console.log(listStatus);
// @ts-expect-error checking a list gives a promise
const listNotAwaited: RevocationList = library.checkRevocationList(q, "");
const machine: string = await machineId(7, { platformId: "container 1" });
const token: Activation = await library.checkActivation(q, "Ada", licenseKey, machine, "10", { now: new Date() });
const tokenStatus: "valid" | "lease_ended" | "invalid" = token.status;
console.log(tokenStatus, token.serial, token.seat, token.leaseEnd, token.leaseEnds, token.token);
try {
    const held: Activation = await library.activate("https://keys.example", q, "Ada", licenseKey, machine,
        { store: async (text: string) => console.log(text), signal: AbortSignal.timeout(1000) });
    const freed: number | null = await library.deactivate(new URL("https://keys.example"), "Ada", licenseKey,
        machine, held.token ?? "");
    console.log(freed);
} catch (error) {
    if (error instanceof SeatsFullError) console.log(error.seats, error.active);
    else if (error instanceof ActivationRefusedError) console.log(error.status, error.error);
}
// @ts-expect-error a machine id is text or bytes
library.checkActivation(q, "Ada", licenseKey, 7, "10");
// @ts-expect-error a product is a number
machineId("7");
`;

test("the package's types describe its API to a TypeScript consumer", (t) => {
    const project = projectWithPackage(t);
    writeFileSync(join(project, "shop.ts"), typedShop);
    const tsc = requireModule.resolve("typescript/bin/tsc");
    const check = run("node", [tsc, "--noEmit", "--strict", "--target", "es2022", "--module", "nodenext",
        "--moduleResolution", "nodenext", "--lib", "es2022,dom", "shop.ts"], { cwd: project });
    assert.equal(check.status, 0, check.stdout + check.stderr);
});

test("the tarball holds the package's files and nothing of the build", () => {
    const listing = run("tar", ["-tzf", setting("VORNCRYPT_JS_TARBALL")]);
    assert.equal(listing.status, 0, listing.stderr);
    assert.deepEqual(listing.stdout.trim().split("\n").sort(), [
        "package/LICENSE",
        "package/check-key.html",
        "package/code_pages.js",
        "package/index.d.ts",
        "package/index.js",
        "package/machine_node.js",
        "package/machine_web.js",
        "package/package.json",
        "package/vorncrypt_wasm.mjs",
        "package/vorncrypt_wasm_web.mjs",
        "package/web_crypto.js",
        "package/web_crypto_node.js",
    ]);
});
