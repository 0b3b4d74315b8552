// Sign and verify of the WebAssembly module in node, beside libsodium's
// Ed25519 from libsodium-wrappers in the same process. Each repetition
// times a batch of every benchmark, in a shuffled order, so that a slow
// spell of the machine falls on both alike; the medians are printed as
// "name nanoseconds" lines for bench/report.py.
//
// Usage: node wasm_bench.mjs PACKAGE_FOLDER NODE_MODULES [--smoke]
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [packageFolder, modules, mode] = process.argv.slice(2).map((a, i) => (i < 2 ? resolve(a) : a));
const smoke = mode === "--smoke";
const { VornCrypt } = await import(pathToFileURL(join(packageFolder, "index.js")).href);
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

const benchmarks = {
    "VornCrypt/Sign": () => library.signFresh(d, m),
    "VornCrypt/Verify": () => library.verify(q, m, pair),
    "libsodium/Ed25519/Sign": () => sodium.crypto_sign_detached(message, keys.privateKey),
    "libsodium/Ed25519/Verify": () =>
        sodium.crypto_sign_verify_detached(signature, message, keys.publicKey),
};
if (!benchmarks["VornCrypt/Verify"]() || !benchmarks["libsodium/Ed25519/Verify"]()) {
    throw new Error("a benchmark's signature does not verify");
}

const repetitions = smoke ? 1 : 15;
const batch = smoke ? 2 : 400;
const samples = Object.fromEntries(Object.keys(benchmarks).map((name) => [name, []]));
for (const run of Object.values(benchmarks)) for (let i = 0; i < batch; i++) run(); // warm up
for (let repetition = 0; repetition < repetitions; repetition++) {
    const order = Object.keys(benchmarks).sort(() => Math.random() - 0.5);
    for (const name of order) {
        const run = benchmarks[name];
        const start = process.hrtime.bigint();
        for (let i = 0; i < batch; i++) run();
        samples[name].push(Number(process.hrtime.bigint() - start) / batch);
    }
}
for (const [name, times] of Object.entries(samples)) {
    times.sort((a, b) => a - b);
    console.log(`${name} ${times[times.length >> 1].toFixed(0)}`);
}
