// Sign and verify of the WebAssembly module in node, beside libsodium's
// Ed25519 from libsodium-wrappers in the same process, and the package's
// check of an activation token beside its check of the license. Each
// repetition times a batch of every benchmark, in a shuffled order, so
// that a slow spell of the machine falls on all alike; the medians are
// printed as "name nanoseconds" lines for bench/report.py.
//
// Usage: node wasm_bench.mjs PACKAGE_FOLDER NODE_MODULES [--smoke]
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [packageFolder, modules, mode] = process.argv.slice(2).map((a, i) => (i < 2 ? resolve(a) : a));
const smoke = mode === "--smoke";
const { VornCrypt, machineId } = await import(pathToFileURL(join(packageFolder, "index.js")).href);
const sodium = createRequire(join(modules, "index.js"))("libsodium-wrappers");
await sodium.ready;

const library = await VornCrypt.load();
const d = 0xbd5c0e1f7a2d94c36e81f0a5b7c29d4e13f6a8b0c7d5e2f4a9b1c3d5e7f9n;
const q = library.makePublicKey(d);
const m = library.calcUserCrc("Ada Lovelace");
const pair = library.signFresh(d, m);
const keys = sodium.crypto_sign_keypair();
const message = new TextEncoder().encode("Ada Lovelace");
const signature = sodium.crypto_sign_detached(message, keys.privateKey);

// A license and a token for it, as a program checks both at its start: the
// token's value written out here with node's SHA-256, signed by the key.
const name = "Ada Lovelace";
const license = await library.issueLicense(d, name, { product: 7, seats: 5, serial: 1 });
const machine = await machineId(7, { platformId: "benchmark" });
const leaseEnd = Math.floor(Date.now() / 60000) + 30 * 1440;
const head = Buffer.alloc(14);
head.writeUInt8(0x81, 0);
head.writeUInt32BE(1, 1);
head.writeUInt16BE(1, 5);
head.writeUInt32BE(leaseEnd, 7);
const licensePair = library.assembleKeys(license);
const digest = createHash("sha256").update("VornCrypt activation token\0").update(head)
    .update(Buffer.from(licensePair.r.toString(16).padStart(64, "0"), "hex"))
    .update(Buffer.from(licensePair.s.toString(16).padStart(64, "0"), "hex"))
    .update(Buffer.from(machine, "hex")).update("adalovelace").digest().subarray(0, 16);
const token = library.pairText(library.signFresh(d, BigInt("0x" + head.toString("hex") + digest.toString("hex"))));

const benchmarks = {
    "VornCrypt/Sign": () => library.signFresh(d, m),
    "VornCrypt/Verify": () => library.verify(q, m, pair),
    "libsodium/Ed25519/Sign": () => sodium.crypto_sign_detached(message, keys.privateKey),
    "libsodium/Ed25519/Verify": () =>
        sodium.crypto_sign_verify_detached(signature, message, keys.publicKey),
    "VornCrypt/LicenseCheck": () => library.checkLicense(q, name, license),
    "VornCrypt/TokenCheck": () => library.checkActivation(q, name, license, machine, token),
};
if (!benchmarks["VornCrypt/Verify"]() || !benchmarks["libsodium/Ed25519/Verify"]() ||
    (await benchmarks["VornCrypt/LicenseCheck"]())?.status !== "valid" ||
    (await benchmarks["VornCrypt/TokenCheck"]()).status !== "valid") {
    throw new Error("a benchmark's signature, license or token does not hold");
}

const repetitions = smoke ? 1 : 15;
const batch = smoke ? 2 : 400;
const samples = Object.fromEntries(Object.keys(benchmarks).map((name) => [name, []]));
// The checks that take Web Crypto's SHA-256 are async: each is awaited.
const settled = async (run) => {
    const result = run();
    if (result instanceof Promise) await result;
};
for (const run of Object.values(benchmarks)) for (let i = 0; i < batch; i++) await settled(run); // warm up
for (let repetition = 0; repetition < repetitions; repetition++) {
    const order = Object.keys(benchmarks).sort(() => Math.random() - 0.5);
    for (const name of order) {
        const run = benchmarks[name];
        const start = process.hrtime.bigint();
        for (let i = 0; i < batch; i++) await settled(run);
        samples[name].push(Number(process.hrtime.bigint() - start) / batch);
    }
}
for (const [name, times] of Object.entries(samples)) {
    times.sort((a, b) => a - b);
    console.log(`${name} ${times[times.length >> 1].toFixed(0)}`);
}
