// What every test of the package shares: the built package, the native
// build beside it, the npm packages of the lock file, and random numbers.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { createHash, webcrypto as crypto } from "node:crypto";

export function setting(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set: run the tests through ctest`);
    return value;
}

export const packageFolder = setting("VORNCRYPT_JS_PACKAGE");
export const nativeBin = setting("VORNCRYPT_NATIVE_BIN");
export const { VornCrypt, ORDER, ENCODINGS } = await import(pathToFileURL(join(packageFolder, "index.js")).href);

// The npm packages the lock file pins, from the build folder.
export const requireModule = createRequire(join(setting("VORNCRYPT_JS_MODULES"), "index.js"));

// The lines of the known answers, each its keyword and its fields.
export function knownLines() {
    return readFileSync(setting("VORNCRYPT_KNOWN_ANSWERS"), "utf8")
        .split("\n")
        .filter((line) => line !== "" && !line.startsWith("#"))
        .map((line) => line.split(" "));
}

// The fixed numbers, by name; the rules' keywords end in _text or _name,
// and license keys, revocation lists and activation tokens have lines of
// their own.
export function knownAnswers() {
    const answers = {};
    for (const [keyword, value] of knownLines()) {
        if (!/_(text|name)$/.test(keyword) && !["license", "revocation", "activation"].includes(keyword)) {
            answers[keyword] = BigInt("0x" + value);
        }
    }
    return answers;
}

// The fields of each line of a rule, at least one line: a rule the file
// has lost must not pass unseen.
export function ruleLines(keyword) {
    const lines = knownLines().filter(([word]) => word === keyword).map(([, ...fields]) => fields);
    if (lines.length === 0) throw new Error(`the known answers have no ${keyword} line`);
    return lines;
}

// A name of a rule line: its fields are code points in hex, lone
// surrogates among them.
export function ruleName(fields) {
    return String.fromCodePoint(...fields.map((code) => parseInt(code, 16)));
}

export function randomBigInt(bits) {
    const bytes = new Uint8Array(Math.ceil(bits / 8));
    crypto.getRandomValues(bytes);
    let value = 0n;
    for (const byte of bytes) value = (value << 8n) | BigInt(byte);
    return value & ((1n << BigInt(bits)) - 1n);
}

export function randomScalar() {
    for (;;) {
        const value = randomBigInt(241);
        if (value > 0n && value < ORDER) return value;
    }
}

export function randomBytes(length, { noZero = true } = {}) {
    const bytes = new Uint8Array(length);
    crypto.getRandomValues(bytes);
    return noZero ? bytes.map((b) => b || 1) : bytes;
}

// Headless Chromium with a profile of its own, closed after test t.
export async function launchChromium(t) {
    const puppeteer = requireModule("puppeteer-core");
    const profile = mkdtempSync(join(tmpdir(), "vorncrypt-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        `--user-data-dir=${profile}`];
    // Chromium refuses to run as root inside its sandbox.
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({ executablePath: setting("VORNCRYPT_CHROMIUM"), headless: true, args });
    t.after(async () => {
        await browser.close();
        rmSync(profile, { recursive: true, force: true });
    });
    return browser;
}

// A loopback HTTP server of the given files, by path, that records every
// request, so that a test sees a page ask for nothing else. Closed after
// test t.
export function serve(t, files) {
    const requests = [];
    const server = createServer((request, response) => {
        requests.push(request.url);
        const file = files[new URL(request.url, "http://localhost").pathname];
        if (file === undefined) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { "content-type": file.type });
        response.end(file.body);
    });
    t.after(() => server.close());
    return new Promise((resolve) => {
        server.listen(0, "127.0.0.1", () =>
            resolve({ origin: `http://127.0.0.1:${server.address().port}`, requests }));
    });
}

export function run(command, args, options = {}) {
    const result = spawnSync(command, args, { encoding: "utf8", ...options });
    assert.equal(result.error, undefined, `${command}: ${result.error}`);
    return result;
}

// An empty project with the tarball installed, offline: no registry and an
// empty cache, so nothing but the tarball can serve. Removed after test t.
export function projectWithPackage(t) {
    const project = mkdtempSync(join(tmpdir(), "vorncrypt-consumer-"));
    t.after(() => rmSync(project, { recursive: true, force: true }));
    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "shop", private: true, type: "module" }));
    const install = run("npm", ["install", "--offline", "--no-audit", "--no-fund", setting("VORNCRYPT_JS_TARBALL")], {
        cwd: project,
        env: { ...process.env, npm_config_cache: join(project, ".npm-cache") },
    });
    assert.equal(install.status, 0, install.stderr);
    return project;
}

// The private key of a key file `vorncrypt keygen` wrote: its `private HEX`
// line, as hex text.
export function keyFilePrivateHex(path) {
    const line = readFileSync(path, "utf8").split(/\r?\n/).find((l) => l.startsWith("private "));
    assert.ok(line, `${path} has no private line`);
    return line.slice("private ".length);
}

const bytes32 = (number) => Buffer.from(number.toString(16).padStart(64, "0"), "hex");

// The whole cooked name, written out here from its rule: spaces dropped,
// A-Z lowered, every other byte kept.
const cookedHere = (name) => Uint8Array.from([...name].filter((c) => c !== 0x20).map((c) =>
    (c >= 0x41 && c <= 0x5a ? c + 0x20 : c)));

// The value an activation token signs, written out here from the format
// with node's own SHA-256: kind, serial, seat, lease end and three zero
// bytes, then the first half of SHA-256 over the domain text, those 14
// bytes, the key's r and s (32 bytes each), the machine's id and the whole
// cooked name (bytes). The key's pair is read with the library's reader.
export function tokenValueOf(library, { serial, seat, leaseEnd }, key, machine, name, { kind = 0x81, spare = 0 } = {}) {
    const head = Buffer.alloc(14);
    head.writeUInt8(kind, 0);
    head.writeUInt32BE(serial, 1);
    head.writeUInt16BE(seat, 5);
    head.writeUInt32BE(leaseEnd, 7);
    head.writeUInt8(spare, 13);
    const { r, s } = library.assembleKeys(library.cookKey(key));
    const digest = createHash("sha256").update("VornCrypt activation token\0").update(head).update(bytes32(r))
        .update(bytes32(s)).update(machine).update(cookedHere(name)).digest().subarray(0, 16);
    return BigInt("0x" + head.toString("hex") + digest.toString("hex"));
}
